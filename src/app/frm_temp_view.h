// The main window: binds the window model to Qt widgets. Widgets hold no state
// of their own; every click or key calls the model, then the view shows it.
#pragma once

#include <map>

#include <QMainWindow>
#include <QPointer>

#include "app/info_windows_view.h"
#include "window/frm_temp.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quelvarin {

// Twips to logical pixels, at 15 twips per pixel.
constexpr int TwipsToPixels(int twips) { return twips / 15; }

class FrmTempView : public QMainWindow {
    Q_OBJECT

public:
    explicit FrmTempView(QWidget* parent = nullptr);

    void ShowReferencesWindow();
    void ShowAboutWindow();
    FrmReferences* referencesWindow() const { return references_; }
    FrmAboutUs* aboutWindow() const { return about_; }

    // Opens the dialog that sets the reference-junction temperature.
    void ShowReferenceJunctionDialog();
    QDialog* referenceJunctionDialog() const { return junctionDialog_; }

    // Copies the output field's text; pastes an entry through the keypad.
    void CopyResult();
    void PasteEntry();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildCentral();
    void BuildMenus();
    void Press(Key k);
    void ClickMode(ConversionMode m);
    void ClickSensor(SensorType s);
    void Refresh();

    FrmTemp model_;
    bool centred_ = false;
    QLineEdit* txtMicrovolt_ = nullptr;
    QLineEdit* txtResult_ = nullptr;
    QLabel* label4_ = nullptr;
    QLabel* label5_ = nullptr;
    QLabel* junctionNotice_ = nullptr;
    std::map<ConversionMode, QRadioButton*> modeOptions_;
    std::map<SensorType, QRadioButton*> sensorOptions_;
    std::map<Key, QPushButton*> keys_;
    QPointer<FrmReferences> references_;
    QPointer<FrmAboutUs> about_;
    QPointer<QDialog> junctionDialog_;
};

}  // namespace quelvarin
