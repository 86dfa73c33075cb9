#pragma once
// VelmF0: the splash and version window, borderless and cut to an ellipse, with six lamps that
// light one every 500 ms; a click anywhere on it closes it. SUBF6: the four-field dialog whose "OK"
// sends its tag as a command keyword to the main window.
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <array>

struct AppContext;
class QLabel;
class QLineEdit;
class QPushButton;

class VelmF0 : public QWidget {
    Q_OBJECT
public:
    explicit VelmF0(AppContext& context, QWidget* parent = nullptr);

    QTimer Timer1;
    QLabel* Label1 = nullptr;
    std::array<QWidget*, 6> SSRibbon2{};
    bool lampOn(int i) const { return lit_[size_t(i)]; }
    int lampCount() const { return counter_; }

    void Timer1_Timer();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<bool, 6> lit_{};
    int16_t counter_ = 0;
};

class SUBF6 : public QDialog {
    Q_OBJECT
public:
    explicit SUBF6(AppContext& context, QWidget* parent = nullptr);

    std::array<QLabel*, 4> Label1{};
    std::array<QLineEdit*, 4> Text1{};
    QLabel* Label2 = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QString Tag;  // the keyword that "OK" sends

    void Inp4_OK();
    void Cancel_Click();

private:
    AppContext& cx;
};
