#pragma once
#include "ui_TForm1.h"

#include <QMainWindow>
#include <QString>
#include <QTimer>

class Prompts;

class TForm1 : public QMainWindow {
    Q_OBJECT

  public:
    TForm1(Prompts& prompts, const QString& exeDir, QWidget* parent = nullptr);

    Ui::TForm1 ui;
    QTimer Timer1{this}; // supervision tick, 250 ms, runs from creation
    QTimer Timer2{this}; // wheel-size close-up delay, 50 ms, stopped until the list closes

    // Ticks of Timer2 since the wheel-size list last closed.
    int wheelTickCount = 0;

    // Gives rimzise_mm the circumference limits of a wheel-size row and pulls its value inside
    // them; a row outside the table changes nothing.
    void ApplyWheelLimits(int row);

  public slots:
    void FormCreate();
    void FormShow();
    void FormClose();
    void Btn_OpenClick();
    void Btn_ReadClick();
    void Btn_Save1Click();
    void rimzise_inchCloseUp();
    void SpinESpinEdit_6011_49Change();
    void SpinESpinEdit_6011_40Change();
    void SpinEdit_6010_1Change();
    void UartSet1Click();
    void EnglishChinese1Click();
    void ReadFille1Click();
    void Savetofile1Click();
    void Timer1Timer();
    void Timer2Timer();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void SetUpLook();
    void SetUpAccessibility();
    void ConnectHandlers();

    Prompts& m_prompts;
    const QString m_exeDir;
    QWidget* m_wheelPopup = nullptr;
    bool m_shown = false;
};
