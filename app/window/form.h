#pragma once

#include <QPointer>

#include <array>

class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QWidget;
class ControlHandle; // a Tarvil control as the host sees it (app/host)

// Every control of the window "Test", by the name it carries. The form loader fills it from
// the saved form; the handlers reach the controls only through it. Arrays are indexed from 0.
struct Form
{
    QWidget *Test = nullptr; // the window's client area, the form's own surface

    // Top strip and connect area.
    QLabel *Image1 = nullptr;
    std::array<QLabel *, 5> Lab_K{}; // 0..3 in Pic2, 4 the maker line on the window
    QLabel *LabWeb = nullptr;
    QLabel *LabData = nullptr;
    QPushButton *Cmd_TB = nullptr;
    QLabel *LabReg = nullptr;
    QComboBox *ComPort = nullptr;
    QPushButton *Cmd_Start = nullptr;
    QCalendarWidget *Calendar1 = nullptr;
    QLabel *LabM = nullptr;
    QLineEdit *Text1 = nullptr;
    QFrame *Line2 = nullptr;

    // Timers.
    QTimer *Tim = nullptr;
    QTimer *TimOut = nullptr;
    QTimer *Ti = nullptr;

    // Gauges (two of them out of view, below the client area).
    ControlHandle *MgRpm = nullptr;
    ControlHandle *MgTps = nullptr;
    ControlHandle *MgO2 = nullptr;
    ControlHandle *MgWT = nullptr;
    ControlHandle *MgAT = nullptr;
    ControlHandle *MgMap = nullptr;

    // Editor panel.
    QWidget *Pic1 = nullptr;
    ControlHandle *VSc = nullptr;
    ControlHandle *HSc_Dwell = nullptr;
    ControlHandle *HSc_Base = nullptr;
    ControlHandle *HSc_MaxRPM = nullptr;
    ControlHandle *HSc_RatedRPM = nullptr;
    ControlHandle *HSc_AdLoad = nullptr;
    ControlHandle *HSc_AfSet = nullptr;
    ControlHandle *Hsc_AfMax = nullptr;
    ControlHandle *Hsc_AfMin = nullptr;
    ControlHandle *Hsc_AfAdj = nullptr;
    QLabel *Lab_AdRPM = nullptr;
    QLabel *Lab_Dwell = nullptr;
    QLabel *Lab_Base = nullptr;
    QLabel *Lab_MaxRPM = nullptr;
    QLabel *Lab_RatedRPM = nullptr;
    QLabel *Lab_AdLoad = nullptr;
    QLabel *Lab_AfSet = nullptr;
    QLabel *Lab_AfMax = nullptr;
    QLabel *Lab_AfMin = nullptr;
    QLabel *Lab_AfAdj = nullptr;
    std::array<QCheckBox *, 8> Che{};
    QWidget *PicSp = nullptr;
    QWidget *PicAf = nullptr;
    QLabel *Lab_Sp = nullptr;
    QLabel *Lab_af = nullptr;
    QLabel *LabLot = nullptr;
    QLabel *LabModel = nullptr;
    QPushButton *Cmd_Write = nullptr;
    QPushButton *Cmd_46 = nullptr;
    QPushButton *Cmd_End = nullptr;
    QFrame *Line1 = nullptr;
    QFrame *Line3 = nullptr;

    // Table panel.
    QWidget *Pic2 = nullptr;
    std::array<QLabel *, 18> Lab_KD{};
    std::array<QFrame *, 3> Line4{};
    std::array<QFrame *, 2> Line5{};
    ControlHandle *HSTB = nullptr;
};
