#pragma once

#include <QObject>

struct Form;
class LinkSession;

// The window's side of the link: Connect and Write drive the session, the form's `TimOut` and
// `Tim` run its reply and reopen handlers, and the window takes the unconnected look when the
// session reports the link lost or a connect failed. Close goes through the window, which asks
// about unstored changes first.
class LinkView : public QObject
{
    Q_OBJECT
public:
    LinkView(Form &form, LinkSession &session, QObject *parent = nullptr);

private:
    // `LabM` and `Pic1` hidden, `Cmd_Write` disabled, the model and lot lines emptied; after
    // a link loss `Pic2` is hidden too, a failed connect leaves it as it is.
    void showUnconnected(bool hideTable);

    Form &m_form;
};
