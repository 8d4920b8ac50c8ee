#pragma once

#include "logic/turbotable.h"

#include <QObject>

class PendingEvents;
class QWidget;
struct Form;
struct LinkState;

// The turbo/RPM table on Pic2: eighteen cells that show the ECU's table frames, and the slider
// HSTB that edits the clicked cell. Like every editor, a cell shows what the ECU reports; an
// edit becomes visible with the next table frame.
class TurboTablePanel : public QObject
{
    Q_OBJECT
public:
    TurboTablePanel(Form &form, LinkState &state, PendingEvents &pendingEvents,
                    QObject *parent = nullptr);

    void connectHandlers();

    // The receiver stored a table frame.
    void ShowTable();
    void onCellClick(int cell);
    void onTableSliderChange();
    void onFocusChanged(QWidget *old, QWidget *now);

    const logic::TableEditState &editState() const { return m_edit; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Form &m_form;
    LinkState &m_state;
    PendingEvents &m_pendingEvents;
    logic::TableEditState m_edit;
};
