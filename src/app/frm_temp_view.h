// The main window: binds the window model to Qt widgets. Widgets hold no state
// of their own; every click or key calls the model, then the view shows it.
#pragma once

#include <map>

#include <QMainWindow>
#include <QPointer>

#include "app/calibration_window.h"
#include "app/info_windows_view.h"
#include "app/keyboard.h"
#include "app/loop_window.h"
#include "app/table_window.h"
#include "window/frm_temp.h"

class QAction;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quelvarin {

class FittedLabel;
class FrmReferenceJunction;
class SensorsWindow;

class FrmTempView : public QMainWindow {
    Q_OBJECT

public:
    explicit FrmTempView(QWidget* parent = nullptr);

    void ShowReferencesWindow();
    void ShowAboutWindow();
    // The reference table of the selected sensor, in the window's units and junction.
    void ShowTableWindow();
    FrmTable* tableWindow() const { return table_; }
    // Tools ▸ Loop Check: a window of its own, on the selected sensor.
    void ShowLoopWindow();
    FrmLoopCheck* loopWindow() const { return loop_; }
    void ShowCalibrationWindow();
    FrmCalibrationRun* calibrationWindow() const { return calibration_; }
    FrmReferences* referencesWindow() const { return references_; }
    FrmAboutUs* aboutWindow() const { return about_; }

    // Tools ▸ Calibrated Sensors: the profiles of the sensors file, converting
    // in this window's units and reference junction.
    void ShowSensorsWindow();
    SensorsWindow* sensorsWindow() const;

    // Opens the dialog that sets the reference-junction temperature.
    void ShowReferenceJunctionDialog();
    QDialog* referenceJunctionDialog() const;

    // Copies the output field's text; pastes an entry as a whole.
    void CopyResult();
    void PasteEntry();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Asks once for each tool window with unsaved input, then closes them
    // with this one, so the program ends.
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* BuildCentral();
    void BuildDisplay(QWidget* central, QGridLayout* display);
    QLayout* BuildNoticeRow(QWidget* central);
    void BuildStatusBar();
    QWidget* BuildUnitFrame(QWidget* central);
    QLayout* BuildModeRow(QWidget* central);
    QWidget* BuildSensorFrame(QWidget* central);
    QWidget* BuildCurvePanel(QWidget* frame);
    void LeadWiresEdited();
    QWidget* BuildKeypad(QWidget* central);
    void BuildFooter(QWidget* central, QLayout* layout);
    void BuildMenus();
    void FitToContents();
    void ColourNotice();

    bool PressFromKeyboard(int qtKey, Qt::KeyboardModifiers modifiers);
    void Press(Key k);
    void ClickMode(ConversionMode m);
    void ClickSensor(SensorType s);
    void Refresh();

    FrmTemp model_;
    bool shown_ = false;
    QWidget* central_ = nullptr;
    QLineEdit* txtMicrovolt_ = nullptr;
    QLineEdit* txtResult_ = nullptr;
    QLabel* label4_ = nullptr;
    QLabel* label5_ = nullptr;
    QLabel* junctionNotice_ = nullptr;
    QLabel* leadsNotice_ = nullptr;
    QComboBox* curve_ = nullptr;
    QLineEdit* r0_ = nullptr;
    QComboBox* wires_ = nullptr;
    QLineEdit* leadR1_ = nullptr;
    QLineEdit* leadR2_ = nullptr;
    FittedLabel* status_ = nullptr;
    FittedLabel* tolerance_ = nullptr;
    FittedLabel* sensitivity_ = nullptr;
    QLabel* exactNotice_ = nullptr;
    QAction* exactInverse_ = nullptr;
    std::map<ConversionMode, QRadioButton*> modeOptions_;
    std::map<QObject*, ConversionMode> modeCaptions_;  // each caption selects its mode
    std::map<ConversionMode, QLabel*> modeCaptionLabels_;
    std::map<ConversionMode, int> modeShortcutNumbers_;
    std::map<TemperatureUnit, QRadioButton*> unitOptions_;
    std::map<TemperatureUnit, QAction*> unitActions_;
    QAction* emfInMillivolts_ = nullptr;
    std::map<SensorType, QRadioButton*> sensorOptions_;
    std::map<SensorType, QLabel*> sensorCaptions_;
    std::map<ConversionMode, QAction*> modeActions_;
    std::map<SensorType, QAction*> sensorActions_;
    std::map<Key, QPushButton*> keys_;
    QPointer<FrmReferences> references_;
    QPointer<FrmAboutUs> about_;
    QPointer<FrmReferenceJunction> junctionDialog_;
    QPointer<FrmTable> table_;
    QPointer<SensorsWindow> sensors_;
    QPointer<FrmLoopCheck> loop_;
    QPointer<FrmCalibrationRun> calibration_;
};

}  // namespace quelvarin
