/*
 * Builds the converter's main window: two read-only display fields with captions, the unit, mode
 * and sensor options, a panel for a resistance curve and lead wires, a keypad, the menus and a
 * status bar of three fitted lines. Every input, whether a click, menu item, keyboard key or
 * edited field, is handed to model_ and followed by Refresh, which rewrites each widget's text,
 * checked and enabled state from model_. The widgets therefore keep nothing that Refresh does not
 * write back. The other windows are created on first use, kept in members and reused, and Refresh
 * passes the current units to the table and sensors windows when they are open. Keyboard keys
 * reach the keypad through keyPressEvent and through an event filter on the menu bar; the same
 * filter makes the mode captions clickable.
 */
#include "app/frm_temp_view.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "app/info_windows_view.h"
#include "app/junction_dialog.h"
#include "app/qt_helpers.h"
#include "app/sensors_window.h"
#include "app/table_window.h"
#include "profiles/sensors_file.h"
#include "tolerance/tolerance.h"
#include "values/text_number.h"
#include "window/info_windows.h"

namespace quelvarin {

namespace {

// How long, in milliseconds, a keypad button stays pressed down on screen after its keyboard key
// is typed; PressFromKeyboard releases it with a single-shot timer.
constexpr int kKeyFlashMs = 100;

// Accessible name of a keypad key and the first half of its tooltip; every key not named in the
// switch is described as a digit by its enum value, so a key whose value is 7 reads "Digit 7".
QString KeyDescription(Key k) {
    switch (k) {
        case Key::Point: return QStringLiteral("Decimal point");
        case Key::Sign: return QStringLiteral("Change sign");
        case Key::Back: return QStringLiteral("Backspace");
        case Key::Clear: return QStringLiteral("Clear entry");
        case Key::Convert: return QStringLiteral("Convert");
        default: return QStringLiteral("Digit %1").arg(static_cast<int>(k));
    }
}

// The computer keys shown in brackets in each keypad button's tooltip; as in KeyDescription, any
// other key is shown by its enum value.
QString KeyboardHint(Key k) {
    switch (k) {
        case Key::Point: return QStringLiteral(". or ,");
        case Key::Sign: return QStringLiteral("- or F9");
        case Key::Back: return QStringLiteral("Backspace");
        case Key::Clear: return QStringLiteral("Esc or Delete");
        case Key::Convert: return QStringLiteral("Enter or =");
        default: return QString::number(static_cast<int>(k));
    }
}

// Keys of the computer keyboard that choose each sensor.
QKeySequence SensorShortcut(SensorType s) {
    // The four platinum sensors get fixed keys of their own; every other sensor uses its
    // SensorCode text as the key sequence, so the shortcut follows that code.
    if (s == SensorType::PT100) return QKeySequence(Qt::Key_P);
    if (s == SensorType::PT200) return QKeySequence(Qt::SHIFT | Qt::Key_P);
    if (s == SensorType::PT500) return QKeySequence(Qt::CTRL | Qt::Key_5);
    if (s == SensorType::PT1000) return QKeySequence(Qt::CTRL | Qt::Key_0);
    return QKeySequence(Q(SensorCode(s)));
}

// The menu item of a sensor, with its letter (or number) as the mnemonic.
QString SensorMenuText(SensorType s) {
    QString text = Q(SensorDescription(s));
    // Type &K ..., PT-&100 ..., PT-1&000 (PT-&1 is PT-100's).
    const qsizetype at = s == SensorType::PT1000 ? 4 : IsThermocouple(s) ? 5 : 3;
    return text.insert(at, '&');
}

// The keys of the temperature units: Ctrl+Shift and the unit's letter.
QKeySequence UnitShortcut(TemperatureUnit unit) {
    // Celsius and any unit not listed fall to the default, Ctrl+Shift+C.
    switch (unit) {
        case TemperatureUnit::Fahrenheit: return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F);
        case TemperatureUnit::Kelvin: return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K);
        default: return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C);
    }
}

QString UnitMenuText(TemperatureUnit unit) {
    switch (unit) {
        case TemperatureUnit::Fahrenheit: return QStringLiteral("\u00B0&F (Fahrenheit)");
        case TemperatureUnit::Kelvin: return QStringLiteral("&K (Kelvin)");
        default: return QStringLiteral("\u00B0&C (Centigrade)");
    }
}

// Mode menu items, each with a letter of its own.
constexpr std::array<const char*, 4> kModeMenuTexts = {"&MV To Temp", "&Temp To MV", "&Ohms To Temp", "Temp To Ohm&s"};

}  // namespace

FrmTempView::FrmTempView(QWidget* parent) : QMainWindow(parent) {
    setObjectName("frmTemp");
    setWindowTitle(Q(kMainCaption));
    setWindowIcon(AppIcon());
    // CustomizeWindowHint with only a title and a close button gives no minimise or maximise
    // buttons; the size is fixed later by FitToContents.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // Both builders must run before Refresh, which writes to widgets from both the central area
    // and the menus (the unit actions, emfInMillivolts_, exactInverse_).
    setCentralWidget(BuildCentral());
    BuildMenus();
    BuildStatusBar();
    // Keys typed while the menu bar holds the focus are caught here and sent to the keypad; see
    // eventFilter.
    menuBar()->installEventFilter(this);
    // The model is loaded before the first Refresh so that the window opens showing the loaded
    // state, and FitToContents comes last because it measures the filled widgets.
    model_.Load();
    Refresh();
    FitToContents();
}

// The model gives the size in twips, which TwipsToPixels converts to pixels; the heights of the
// menu bar and status bar are added on top of the model's height.
void FrmTempView::FitToContents() {
    // The outer size of the window, plus what the menu and status bars add; it
    // grows where a larger desktop font needs more room, and is then fixed.
    const QSize part(
        TwipsToPixels(model_.widthTwips()),
        TwipsToPixels(model_.heightTwips()) + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
    // Activating the layout first makes minimumSizeHint reflect the widgets as they are now,
    // including the text Refresh has just set.
    layout()->activate();
    // The main window's own hint leaves out the status bar's width.
    setFixedSize(part.expandedTo(minimumSizeHint()).expandedTo(QSize(statusBar()->minimumSizeHint().width(), 0)));
}

// Two lines for why an action gave no figure, one for the tolerance classes,
// each its own height whatever it says, so nothing in the window moves.
void FrmTempView::BuildStatusBar() {
    // One panel holds all three lines so that the status bar lays them out as a single stretched
    // widget.
    auto* panel = new QWidget(this);
    auto* lines = new QVBoxLayout(panel);
    lines->setContentsMargins(2, 0, 8, 2);  // clear of the window's edge
    lines->setSpacing(0);
    // The number given to FittedLabel is the count of lines each label keeps room for: two for the
    // status, one each for tolerance and sensitivity.
    status_ = new FittedLabel(2, panel);
    status_->setObjectName("lblStatus");
    status_->setAccessibleName(QStringLiteral("Status"));
    lines->addWidget(status_);
    tolerance_ = new FittedLabel(1, panel);
    tolerance_->setObjectName("lblTolerance");
    tolerance_->setAccessibleName(QStringLiteral("Tolerance classes"));
    tolerance_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Room for the longest line, the four classes of a platinum sensor.
    tolerance_->setMinimumWidth(tolerance_->fontMetrics().horizontalAdvance(
                                    Q(ToleranceLine(SensorType::PT100, 0.0, TemperatureUnit::Fahrenheit))) +
                                8);
    lines->addWidget(tolerance_);
    // The sensitivity under the classes, not beside them: the four platinum
    // classes alone take most of the window's width.
    sensitivity_ = new FittedLabel(1, panel);
    sensitivity_->setObjectName("lblSensitivity");
    sensitivity_->setAccessibleName(QStringLiteral("Sensitivity"));
    sensitivity_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lines->addWidget(sensitivity_);
    // The window has a fixed size, so a size grip would have nothing to do.
    statusBar()->setSizeGripEnabled(false);
    // A stretch of 1 lets the panel take the whole width of the status bar, so the right-aligned
    // lines reach its right edge.
    statusBar()->addWidget(panel, 1);
}

QWidget* FrmTempView::BuildCentral() {
    central_ = new QWidget(this);
    // Something in the window holds the keyboard focus, so the menu bar gives
    // it back after Alt, a menu or a dialog.
    central_->setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(central_);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(3);

    auto* title = new QLabel(Q(kMainTitle), central_);
    title->setObjectName("lblTitle");
    title->setAlignment(Qt::AlignCenter);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    // The title uses the window's font, made bold and 1.25 times its point size.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    title->setFont(titleFont);
    layout->addWidget(title);

    auto* display = new QGridLayout;
    BuildDisplay(central_, display);
    layout->addLayout(display);
    layout->addLayout(BuildNoticeRow(central_));
    layout->addLayout(BuildModeRow(central_));

    auto* lower = new QHBoxLayout;
    // The sensor frame takes the spare width and the keypad keeps only its own; the stretch of 1
    // on the lower row gives it the spare height of the window.
    lower->addWidget(BuildSensorFrame(central_), 1);
    lower->addWidget(BuildKeypad(central_));
    layout->addLayout(lower, 1);
    // The footer lines go under everything else, each added directly to this layout.
    BuildFooter(central_, layout);
    return central_;
}

// The two display fields with their captions, and the reference-junction notice.
void FrmTempView::BuildDisplay(QWidget* central, QGridLayout* display) {
    display->setHorizontalSpacing(6);
    display->setVerticalSpacing(2);
    // Both fields are read-only and take no focus, so typed keys always reach the window and the
    // keypad rather than the field.
    auto makeField = [&](const char* name, int capacity, const QString& accessible) {
        auto* field = new QLineEdit(central);
        field->setObjectName(name);
        field->setAccessibleName(accessible);
        field->setReadOnly(true);
        field->setAlignment(Qt::AlignRight);
        field->setMaxLength(capacity);
        field->setFocusPolicy(Qt::NoFocus);
        QFont f = field->font();
        f.setPointSizeF(f.pointSizeF() * 1.2);
        f.setBold(true);
        field->setFont(f);
        // Room for a full field in this font.
        field->setFixedWidth(std::max(150, QFontMetrics(f).horizontalAdvance(QString(capacity + 1, '8')) + 16));
        return field;
    };
    // Room for a curve's resistance, the longest the field holds.
    txtMicrovolt_ = makeField("txtMicrovolt", static_cast<int>(FrmTemp::kCurveOhmsCapacity), "EMF or resistance");
    txtResult_ = makeField("txtResult", 8, "Temperature");
    label4_ = new QLabel(central);
    label4_->setObjectName("Label4");
    label5_ = new QLabel(central);
    label5_->setObjectName("Label5");
    display->addWidget(txtMicrovolt_, 0, 1);
    display->addWidget(label4_, 0, 2);
    display->addWidget(txtResult_, 1, 1);
    display->addWidget(label5_, 1, 2);
    // The unit frame spans both rows in column 3, beside the two fields.
    display->addWidget(BuildUnitFrame(central), 0, 3, 2, 1, Qt::AlignLeft | Qt::AlignVCenter);
    // Equal stretch in the outer columns 0 and 3 keeps the fields and captions in the middle of
    // the window.
    display->setColumnStretch(0, 1);
    display->setColumnStretch(3, 1);
    // Room for the widest caption either field can have.
    int caption = 0;
    // Column 2 gets the width of the widest caption either label can show, plus 4 pixels, so a
    // changed caption never shifts the fields.
    for (const char* text : {"Microvolt", "Millivolt", "Ohms", "Centigrade", "Fahrenheit", "Kelvin"})
        caption = std::max(caption, label4_->fontMetrics().horizontalAdvance(QString::fromLatin1(text)));
    display->setColumnMinimumWidth(2, caption + 4);
}

// The reference-junction and exact-inverse notices, on a line of their own
// under the fields so they never push the fields aside; the line keeps its
// height while both are empty.
QLayout* FrmTempView::BuildNoticeRow(QWidget* central) {
    // The junction notice is shown while the junction is not at 0 °C, so a
    // compensated figure is never taken for an uncompensated one.
    junctionNotice_ = new QLabel(central);
    junctionNotice_->setObjectName("lblReferenceJunction");
    junctionNotice_->setAccessibleName("Reference junction temperature");
    QFont bold = junctionNotice_->font();
    bold.setBold(true);
    junctionNotice_->setFont(bold);
    // The lead wires stand where the junction would: each serves its own modes.
    leadsNotice_ = new QLabel(central);
    leadsNotice_->setObjectName("lblLeadWires");
    leadsNotice_->setAccessibleName("Lead wires");
    leadsNotice_->setFont(bold);
    exactNotice_ = new QLabel(central);
    exactNotice_->setObjectName("lblExactInverse");
    exactNotice_->setAccessibleName("Exact inverse");
    exactNotice_->setFont(bold);
    auto* notices = new QHBoxLayout;
    notices->setSpacing(24);
    notices->addStretch();
    // The height is measured on real text and the label is then cleared, because an empty label's
    // size hint would give the row no height.
    exactNotice_->setText(QStringLiteral("Exact inverse"));
    const int height = exactNotice_->sizeHint().height();
    exactNotice_->clear();
    for (QLabel* notice : {junctionNotice_, leadsNotice_, exactNotice_}) {
        // All three notices get the same minimum height, so the row keeps its height whichever of
        // them are empty.
        notice->setMinimumHeight(height);
        notices->addWidget(notice);
    }
    notices->addStretch();
    return notices;
}

// "Temperature Unit": °C, °F and K.
QWidget* FrmTempView::BuildUnitFrame(QWidget* central) {
    auto* frame1 = new QGroupBox(QStringLiteral("Temperature Unit"), central);
    frame1->setObjectName("Frame1");
    auto* row = new QHBoxLayout(frame1);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(4);
    for (const UnitInfo& u : kUnitOptions) {
        auto* option = new QRadioButton(Q(UnitSymbol(u.unit)), frame1);
        option->setObjectName(Q(u.optionName));
        option->setAccessibleName(QStringLiteral("Temperatures in %1").arg(Q(UnitCaption(u.unit))));
        option->setToolTip(QStringLiteral("%1 (%2)").arg(option->accessibleName(),
                                                         UnitShortcut(u.unit).toString(QKeySequence::NativeText)));
        // With auto-exclusivity off, a click only toggles this one option; Refresh then sets every
        // option from the model, so an option the model does not take ends up unchecked again.
        option->setAutoExclusive(false);
        // No option takes the keyboard focus, which therefore stays with central_ and the keypad.
        option->setFocusPolicy(Qt::NoFocus);
        connect(option, &QRadioButton::clicked, this, [this, unit = u.unit] {
            model_.ClickUnit(unit);
            Refresh();
        });
        row->addWidget(option);
        // unitOptions_ is keyed by unit, so Refresh can check exactly the option of the model's
        // unit.
        unitOptions_[u.unit] = option;
    }
    return frame1;
}

// The row of four modes, each option with its clickable caption.
QLayout* FrmTempView::BuildModeRow(QWidget* central) {
    auto* modes = new QHBoxLayout;
    modes->addStretch();
    for (const ModeInfo& m : kModes) {
        // Mode value plus one is the digit of the mode's Ctrl shortcut, as set in BuildMenus
        // (value 0 gives Ctrl+1); Refresh shows it in the tooltip.
        const int number = static_cast<int>(m.mode) + 1;
        auto* option = new QRadioButton(central);
        option->setObjectName(Q(m.optionName));
        option->setAccessibleName(Q(m.caption));
        option->setAutoExclusive(false);
        option->setFocusPolicy(Qt::NoFocus);
        connect(option, &QRadioButton::clicked, this, [this, mode = m.mode] { ClickMode(mode); });
        auto* caption = new QLabel(Q(m.caption), central);
        caption->setObjectName(Q(m.labelName));
        caption->setAccessibleName(Q(m.caption) + QStringLiteral(" caption"));
        caption->setCursor(Qt::PointingHandCursor);
        // The label has no click signal of its own; eventFilter turns a left-button release on it
        // into ClickMode.
        caption->installEventFilter(this);
        modeOptions_[m.mode] = option;
        // modeCaptions_ maps a caption to its mode for eventFilter's lookup, and
        // modeCaptionLabels_ maps a mode back to its caption for Refresh's tooltips.
        modeCaptions_[caption] = m.mode;
        modeCaptionLabels_[m.mode] = caption;
        modeShortcutNumbers_[m.mode] = number;
        modes->addWidget(option);
        modes->addWidget(caption);
        modes->addSpacing(4);
    }
    modes->addStretch();
    return modes;
}

// "Temperature Elements": each option over its caption; the platinum
// sensors in one column.
QWidget* FrmTempView::BuildSensorFrame(QWidget* central) {
    auto* frame3 = new QGroupBox(QStringLiteral("Temperature Elements"), central);
    frame3->setObjectName("Frame3");
    auto* sensors = new QGridLayout(frame3);
    sensors->setContentsMargins(4, 2, 4, 2);
    sensors->setVerticalSpacing(0);
    for (const SensorInfo& s : kSensorOptions) {
        auto* option = new QRadioButton(frame3);
        option->setObjectName(Q(s.optionName));
        option->setAccessibleName(Q(SensorDescription(s.sensor)));
        option->setAutoExclusive(false);
        option->setFocusPolicy(Qt::NoFocus);
        option->setToolTip(QStringLiteral("%1 (%2)").arg(Q(SensorDescription(s.sensor)),
                                                         SensorShortcut(s.sensor).toString(QKeySequence::NativeText)));
        connect(option, &QRadioButton::clicked, this, [this, sensor = s.sensor] { ClickSensor(sensor); });
        auto* caption = new QLabel(Q(s.caption), frame3);
        caption->setObjectName(QStringLiteral("Label") + Q(SensorCode(s.sensor)));
        caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // Each sensor occupies two grid rows: its option in the even row s.row * 2 and its caption
        // in the odd row below it.
        sensors->addWidget(option, s.row * 2, s.column, Qt::AlignHCenter);
        sensors->addWidget(caption, s.row * 2 + 1, s.column);
        sensorOptions_[s.sensor] = option;
        sensorCaptions_[s.sensor] = caption;
    }
    // Under the thermocouples, beside PT-500 and PT-1000.
    sensors->addWidget(BuildCurvePanel(frame3), 4, 0, 4, 6);
    return frame3;
}

// The resistance modes' curve, its R0 and the lead wires.
QWidget* FrmTempView::BuildCurvePanel(QWidget* frame) {
    auto* panel = new QWidget(frame);
    panel->setObjectName("pnlCurve");
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 4, 0, 0);
    grid->setHorizontalSpacing(3);
    grid->setVerticalSpacing(2);
    // A label with a buddy passes its focus to that widget; the label goes into the grid at the
    // given row and column.
    auto label = [&](const QString& text, const char* name, QWidget* buddy, int row, int column) {
        auto* l = new QLabel(text, panel);
        l->setObjectName(name);
        l->setBuddy(buddy);
        grid->addWidget(l, row, column);
    };
    // Each as wide as the figures it takes: an R0 of 10000 Ω, a lead of 99.99 Ω.
    auto ohmsField = [&](const char* name, const QString& accessible, const QString& tip, const QString& widest) {
        auto* field = new QLineEdit(panel);
        field->setObjectName(name);
        field->setAccessibleName(accessible);
        field->setToolTip(tip);
        // Twelve characters at most, whatever width the field is given.
        field->setMaxLength(12);
        field->setFixedWidth(field->fontMetrics().horizontalAdvance(widest) + 10);
        return field;
    };
    // A choice or an entry done gives the keyboard back to the keypad.
    auto backToKeypad = [this] { central_->setFocus(Qt::OtherFocusReason); };

    curve_ = new QComboBox(panel);
    curve_->setObjectName("cboCurve");
    curve_->setAccessibleName(QStringLiteral("Resistance thermometer curve"));
    curve_->setToolTip(QStringLiteral("The sensor button's curve, or another resistance thermometer's"));
    // Item 0 stands for no curve; items 1 onward follow kRtdCurves in order, each carrying its
    // curve id as item data.
    curve_->addItem(QStringLiteral("Button"));
    curve_->setItemData(0, QStringLiteral("The sensor button chosen"), Qt::ToolTipRole);
    for (RtdCurveId id : kRtdCurves) {
        const RtdCurveInfo& info = InfoOf(id);
        curve_->addItem(Q(info.name), static_cast<int>(id));
        curve_->setItemData(curve_->count() - 1, QStringLiteral("%1, \u03B1 %2").arg(Q(info.standard), Q(info.alpha)),
                            Qt::ToolTipRole);
    }
    // activated is emitted only for a user's choice, so Refresh's setCurrentIndex cannot loop back
    // into the model.
    connect(curve_, &QComboBox::activated, this, [this, backToKeypad](int index) {
        // Index 0 gives no curve; index i gives kRtdCurves[i - 1], so index 1 is the first listed
        // curve.
        model_.ChooseCurve(index == 0 ? std::nullopt
                                      : std::optional<RtdCurveId>(kRtdCurves[static_cast<std::size_t>(index - 1)]));
        Refresh();
        backToKeypad();
    });
    r0_ = ohmsField("txtR0", QStringLiteral("R0 in ohms"),
                    QStringLiteral("The curve's resistance at 0 \u00B0C, ohms; empty for its usual one"),
                    QStringLiteral("10000"));
    // Every keystroke reaches the model, so a keypad click converts what the field shows.
    connect(r0_, &QLineEdit::textEdited, this, [this] {
        model_.SetR0Text(r0_->text().toStdString());
        Refresh();
    });
    // Enter in the field only hands the focus back; the value already reached the model keystroke
    // by keystroke.
    connect(r0_, &QLineEdit::returnPressed, this, backToKeypad);
    label(QStringLiteral("Curve"), "lblCurve", curve_, 0, 0);
    grid->addWidget(curve_, 0, 1);
    label(QStringLiteral("R0 \u03A9"), "lblR0", r0_, 0, 2);
    grid->addWidget(r0_, 0, 3);

    wires_ = new QComboBox(panel);
    wires_->setObjectName("cboWires");
    wires_->setAccessibleName(QStringLiteral("Lead wires"));
    wires_->setToolTip(
        QStringLiteral("How the sensor is connected: a 2-wire meter reads both leads, a 3-wire one "
                       "their mismatch (R1 - R2), a 4-wire one none"));
    // Listed in the order 4, 3, 2, each item carrying its count of wires as data, which Refresh
    // later looks up with findData.
    for (int wires : {4, 3, 2}) wires_->addItem(QStringLiteral("%1-wire").arg(wires), wires);
    connect(wires_, &QComboBox::activated, this, [this, backToKeypad] {
        LeadWiresEdited();
        backToKeypad();
    });
    leadR1_ = ohmsField("txtLeadR1", QStringLiteral("Lead R1 in ohms"), QStringLiteral("Each lead's resistance, ohms"),
                        QStringLiteral("99.99"));
    leadR2_ = ohmsField("txtLeadR2", QStringLiteral("Lead R2 in ohms"),
                        QStringLiteral("The other lead's resistance, ohms; empty when the leads are equal"),
                        QStringLiteral("99.99"));
    leadR1_->setPlaceholderText(QStringLiteral("R1 \u03A9"));
    leadR2_->setPlaceholderText(QStringLiteral("R2 \u03A9"));
    for (QLineEdit* field : {leadR1_, leadR2_}) {
        // Each keystroke in either field sends all three lead settings to the model together.
        connect(field, &QLineEdit::textEdited, this, &FrmTempView::LeadWiresEdited);
        connect(field, &QLineEdit::returnPressed, this, backToKeypad);
    }
    label(QStringLiteral("Leads"), "lblLeads", wires_, 1, 0);
    grid->addWidget(wires_, 1, 1);
    grid->addWidget(leadR1_, 1, 2);
    grid->addWidget(leadR2_, 1, 3);
    grid->setColumnStretch(4, 1);
    return panel;
}

// The model always receives the wire count and both lead texts at once, whichever of the three the
// user changed.
void FrmTempView::LeadWiresEdited() {
    model_.SetLeadWires(wires_->currentData().toInt(), leadR1_->text().toStdString(), leadR2_->text().toStdString());
    Refresh();
}

QWidget* FrmTempView::BuildKeypad(QWidget* central) {
    auto* keypadPanel = new QWidget(central);
    keypadPanel->setMinimumWidth(196);
    auto* keypad = new QGridLayout(keypadPanel);
    keypad->setContentsMargins(0, 6, 0, 0);
    keypad->setSpacing(3);
    for (const KeyInfo& k : kKeys) {
        // The buttons are created with central as their parent; adding them to the keypad's layout
        // reparents them to keypadPanel.
        auto* b = new QPushButton(Q(k.caption), central);
        b->setObjectName(Q(k.controlName));
        b->setAccessibleName(KeyDescription(k.key));
        b->setToolTip(QStringLiteral("%1 (%2)").arg(KeyDescription(k.key), KeyboardHint(k.key)));
        b->setFocusPolicy(Qt::NoFocus);
        // Without auto-default, Enter never clicks a focused button; Enter reaches the Convert key
        // through PressFromKeyboard instead.
        b->setAutoDefault(false);
        b->setMinimumSize(40, 26);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        connect(b, &QPushButton::clicked, this, [this, key = k.key] { Press(key); });
        keypad->addWidget(b, k.row, k.column, 1, k.columnSpan);
        // keys_ lets PressFromKeyboard find the on-screen button of a typed key and show it
        // pressed.
        keys_[k.key] = b;
    }
    return keypadPanel;
}

void FrmTempView::BuildFooter(QWidget* central, QLayout* layout) {
    QFont footerFont = font();
    footerFont.setBold(true);
    // The footer font is the window's font, made bold and at 0.8 times its point size.
    footerFont.setPointSizeF(footerFont.pointSizeF() * 0.8);
    for (std::size_t i = 0; i < kMainFooter.size(); ++i) {
        auto* line = new QLabel(Q(kMainFooter[i]), central);
        // The object names count from 1: lblFooter1, lblFooter2 and so on.
        line->setObjectName(QStringLiteral("lblFooter%1").arg(i + 1));
        line->setAlignment(Qt::AlignCenter);
        line->setFont(footerFont);
        layout->addWidget(line);
    }
}

void FrmTempView::BuildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    // Quit goes through close, so closeEvent's check of unsaved work applies to it as well.
    QAction* quit = file->addAction(QStringLiteral("&Quit"), this, &QWidget::close);
    quit->setObjectName("actQuit");
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    QAction* copy = edit->addAction(QStringLiteral("&Copy"), this, &FrmTempView::CopyResult);
    copy->setObjectName("actCopy");
    copy->setShortcut(QKeySequence::Copy);
    QAction* paste = edit->addAction(QStringLiteral("&Paste"), this, &FrmTempView::PasteEntry);
    paste->setObjectName("actPaste");
    paste->setShortcut(QKeySequence::Paste);

    QMenu* options = menuBar()->addMenu(QStringLiteral("&Options"));
    QAction* junction =
        options->addAction(QStringLiteral("&Reference Junction..."), this, &FrmTempView::ShowReferenceJunctionDialog);
    junction->setObjectName("actReferenceJunction");
    QMenu* units = options->addMenu(QStringLiteral("&Temperature Unit"));
    units->setObjectName("mnuTemperatureUnit");
    // The action group keeps the unit actions exclusive, while Refresh sets which one is checked
    // from the model.
    auto* unitGroup = new QActionGroup(this);
    for (const UnitInfo& u : kUnitOptions) {
        QAction* a = units->addAction(UnitMenuText(u.unit), this, [this, unit = u.unit] {
            model_.ClickUnit(unit);
            Refresh();
        });
        // The action's object name is "act" followed by the option's object name minus its first
        // three characters.
        a->setObjectName(QStringLiteral("act") + Q(u.optionName.substr(3)));
        a->setShortcut(UnitShortcut(u.unit));
        a->setCheckable(true);
        a->setActionGroup(unitGroup);
        unitActions_[u.unit] = a;
    }
    // For a checkable action, triggered carries the new checked state in on, which the model
    // receives as given.
    emfInMillivolts_ = options->addAction(QStringLiteral("EMF in &millivolts"));
    emfInMillivolts_->setObjectName("actEmfInMillivolts");
    emfInMillivolts_->setCheckable(true);
    exactInverse_ = options->addAction(QStringLiteral("E&xact inverse"));
    exactInverse_->setObjectName("actExactInverse");
    exactInverse_->setCheckable(true);
    connect(exactInverse_, &QAction::triggered, this, [this](bool on) {
        model_.SetExactInverse(on);
        Refresh();
    });
    connect(emfInMillivolts_, &QAction::triggered, this, [this](bool on) {
        model_.SetEmfInMillivolts(on);
        Refresh();
    });

    QMenu* mode = menuBar()->addMenu(QStringLiteral("&Mode"));
    auto* modes = new QActionGroup(this);
    for (const ModeInfo& m : kModes) {
        QAction* a = mode->addAction(QString::fromLatin1(kModeMenuTexts[static_cast<std::size_t>(m.mode)]), this,
                                     [this, m = m.mode] { ClickMode(m); });
        a->setObjectName(QStringLiteral("act") + Q(m.optionName.substr(3)));
        // Qt's Key_1 to Key_4 are consecutive, so the mode values 0 to 3 map to Ctrl+1 to Ctrl+4.
        a->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + static_cast<int>(m.mode))));
        a->setCheckable(true);
        a->setActionGroup(modes);
        modeActions_[m.mode] = a;
    }

    // In the order of the options on screen.
    QMenu* sensor = menuBar()->addMenu(QStringLiteral("&Sensor"));
    auto* sensors = new QActionGroup(this);
    for (const SensorInfo& s : kSensorOptions) {
        QAction* a = sensor->addAction(SensorMenuText(s.sensor), this, [this, t = s.sensor] { ClickSensor(t); });
        a->setObjectName(QStringLiteral("actSensor") + Q(SensorCode(s.sensor)));
        a->setShortcut(SensorShortcut(s.sensor));
        a->setCheckable(true);
        a->setActionGroup(sensors);
        sensorActions_[s.sensor] = a;
    }

    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName("mnuTools");
    QAction* sensorsAction =
        tools->addAction(QStringLiteral("&Calibrated Sensors..."), this, &FrmTempView::ShowSensorsWindow);
    sensorsAction->setObjectName("actCalibratedSensors");
    // Ctrl+K opens the sensors window, while Ctrl+Shift+K is Kelvin.
    sensorsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    QAction* loop = tools->addAction(QStringLiteral("&Loop Check..."), this, &FrmTempView::ShowLoopWindow);
    loop->setObjectName("actLoopCheck");
    QAction* calibration =
        tools->addAction(QStringLiteral("Calibration &Run..."), this, &FrmTempView::ShowCalibrationWindow);
    calibration->setObjectName("actCalibrationRun");

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    QAction* refs = help->addAction(QStringLiteral("&References"), this, &FrmTempView::ShowReferencesWindow);
    refs->setObjectName("actReferences");
    refs->setShortcut(QKeySequence::HelpContents);
    QAction* table = help->addAction(QStringLiteral("Reference &Table..."), this, &FrmTempView::ShowTableWindow);
    table->setObjectName("actReferenceTable");
    table->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    QAction* about = help->addAction(QStringLiteral("&About Quelvarin"), this, &FrmTempView::ShowAboutWindow);
    about->setObjectName("actAbout");
}

QDialog* FrmTempView::referenceJunctionDialog() const { return junctionDialog_; }

// A visible dialog is opened again as it is; otherwise a new one is made from the current junction
// and unit.
void FrmTempView::ShowReferenceJunctionDialog() {
    // A closed dialog may still await its deletion; it spoke the unit of its day.
    if (!junctionDialog_ || !junctionDialog_->isVisible()) {
        junctionDialog_ = new FrmReferenceJunction(this, model_.referenceJunction(), model_.temperatureUnit());
        // The lambda captures the dialog it was made for, so its accepted signal still reads that
        // dialog even after junctionDialog_ has been replaced.
        connect(junctionDialog_, &QDialog::accepted, this, [this, dialog = junctionDialog_] {
            // An empty value leaves the junction as it was; Refresh runs either way.
            if (const auto celsius = dialog->value()) model_.SetReferenceJunction(*celsius);
            Refresh();
        });
    }
    // open shows the dialog window-modal and returns at once, and the result arrives through
    // accepted.
    junctionDialog_->open();
}

void FrmTempView::Press(Key k) {
    model_.Press(k);
    Refresh();
}

void FrmTempView::ClickMode(ConversionMode m) {
    model_.ClickMode(m);
    Refresh();
}

void FrmTempView::ClickSensor(SensorType s) {
    model_.ClickSensor(s);
    Refresh();
}

// Copies the whole model onto the widgets; every handler calls it after changing the model, so the
// order of the handlers' own steps does not matter.
void FrmTempView::Refresh() {
    // The maximum length is set before the text because QLineEdit cuts text longer than its
    // current maximum, which could belong to the previous mode.
    txtMicrovolt_->setMaxLength(static_cast<int>(model_.txtMicrovolt().capacity()));
    txtMicrovolt_->setText(Q(model_.txtMicrovolt().text()));
    txtResult_->setText(Q(model_.txtResult().text()));
    txtMicrovolt_->setPlaceholderText(Q(model_.emfOrOhmsUnit()));
    txtResult_->setPlaceholderText(Q(model_.temperatureUnitSymbol()));
    for (const ModeInfo& m : kModes) {
        // The tooltip pairs the mode's description in the current units with its Ctrl shortcut
        // digit, and it doubles as the option's accessible description.
        const QString tip = QStringLiteral("%1 (Ctrl+%2)")
                                .arg(Q(ModeDescription(m.mode, model_.units())))
                                .arg(modeShortcutNumbers_.at(m.mode));
        modeOptions_.at(m.mode)->setToolTip(tip);
        modeOptions_.at(m.mode)->setAccessibleDescription(tip);
        modeCaptionLabels_.at(m.mode)->setToolTip(tip);
    }
    for (auto& [unit, option] : unitOptions_) option->setChecked(model_.temperatureUnit() == unit);
    for (auto& [unit, action] : unitActions_) action->setChecked(model_.temperatureUnit() == unit);
    emfInMillivolts_->setChecked(model_.emfInMillivolts());
    exactInverse_->setChecked(model_.exactInverse());
    label4_->setText(Q(model_.emfOrOhmsCaption()));
    label5_->setText(Q(model_.temperatureCaption()));
    junctionNotice_->setText(Q(model_.referenceJunctionNotice()));
    leadsNotice_->setText(Q(model_.leadWiresNotice()));
    const bool resistance = model_.curveEnabled();
    curve_->setEnabled(resistance);
    // The model's curve id plus one is taken as the combo index, which matches the order of the
    // items only while kRtdCurves lists the ids in value order from 0.
    curve_->setCurrentIndex(model_.curve() ? static_cast<int>(*model_.curve()) + 1 : 0);
    r0_->setEnabled(model_.curve().has_value());
    // While a curve is chosen, the empty R0 field shows that curve's default R0 as placeholder
    // text.
    r0_->setPlaceholderText(model_.curve() ? Q(NumberToText(InfoOf(*model_.curve()).defaultR0)) : QString());
    wires_->setEnabled(resistance);
    wires_->setCurrentIndex(wires_->findData(model_.wires()));
    // The lead resistances are used only for 2-wire and 3-wire connections, so both fields are
    // disabled while the model has 4 wires.
    for (QLineEdit* field : {leadR1_, leadR2_}) field->setEnabled(resistance && model_.wires() != 4);
    status_->setFullText(Q(model_.status()));
    tolerance_->setFullText(Q(model_.toleranceLine()));
    sensitivity_->setFullText(Q(model_.sensitivityLine()));
    exactNotice_->setText(Q(model_.exactInverseNotice()));
    // An open reference table shows the units and junction of this window.
    if (table_) table_->Follow(model_.units(), model_.referenceJunction());
    if (sensors_) sensors_->FollowMainWindow();
    // The blocker silences the option's signals while its checked state is set; the matching menu
    // action is set in the same pass.
    for (auto& [m, option] : modeOptions_) {
        const QSignalBlocker block(option);
        option->setChecked(model_.mode() == m);
        modeActions_.at(m)->setChecked(model_.mode() == m);
    }
    for (auto& [sensor, option] : sensorOptions_) {
        const QSignalBlocker block(option);
        const bool enabled = model_.sensorEnabled(sensor);
        option->setEnabled(enabled);
        // A sensor button shows as chosen only while no curve is set, because a chosen curve
        // stands in for the button's own curve.
        option->setChecked(model_.sensor() == sensor && !model_.curve());
        sensorCaptions_.at(sensor)->setEnabled(enabled);  // a caption greys with its option
        sensorActions_.at(sensor)->setEnabled(enabled);
        sensorActions_.at(sensor)->setChecked(model_.sensor() == sensor && !model_.curve());
    }
}

void FrmTempView::CopyResult() {
    // An empty result leaves the clipboard as it was.
    if (const auto text = model_.Copy()) QGuiApplication::clipboard()->setText(Q(*text));
    Refresh();
}

void FrmTempView::PasteEntry() {
    // The clipboard text goes to the model unchanged, and the model decides what of it to take.
    model_.Paste(QGuiApplication::clipboard()->text().toStdString());
    Refresh();
}

void FrmTempView::ShowReferencesWindow() {
    // Made on first use and kept; later calls only show it again and bring it to the front.
    if (!references_) references_ = new FrmReferences(this);
    references_->show();
    references_->raise();
    references_->activateWindow();
}

void FrmTempView::ShowTableWindow() {
    // A new table opens on the current sensor and units; an open one only switches sensor, since
    // Refresh already passes it the units and junction.
    if (!table_) {
        table_ = new FrmTable(this, TableRequest{model_.sensor(), model_.units(), model_.referenceJunction(), 0, 0});
        PlaceBeside(table_, this);
    } else {
        table_->ShowSensor(model_.sensor());
    }
    table_->show();
    table_->raise();
    table_->activateWindow();
}

SensorsWindow* FrmTempView::sensorsWindow() const { return sensors_; }

void FrmTempView::ShowSensorsWindow() {
    if (!sensors_) {
        const QString path = Q(DefaultSensorsPath());
        // The sensors window asks this callback for the units and junction whenever it needs them,
        // so it always gets the current ones rather than those at its creation.
        sensors_ = new SensorsWindow(this, path, true, [this] {
            return ConversionUnits{model_.units(), model_.referenceJunction()};
        });
        PlaceBeside(sensors_, this);
    }
    sensors_->show();
    sensors_->raise();
    sensors_->activateWindow();
}

void FrmTempView::ShowLoopWindow() {
    if (!loop_) {
        loop_ = new FrmLoopCheck(this, model_.sensor(), model_.units(), model_.referenceJunction());
        PlaceBeside(loop_, this);
    }
    loop_->show();
    loop_->raise();
    loop_->activateWindow();
}

void FrmTempView::ShowCalibrationWindow() {
    if (!calibration_) {
        // The run names profiles of the sensors file; one that does not read
        // gives none, and a run naming one says which name it does not know.
        const std::string path = DefaultSensorsPath();
        SensorsRead read = ReadSensorsFile(path, true);
        // A file that does not read gives the run an empty list of profiles.
        std::vector<Profile> profiles = read.file ? std::move(read.file->profiles) : std::vector<Profile>{};
        calibration_ = new FrmCalibrationRun(this, std::move(profiles), path);
        PlaceBeside(calibration_, this);
    }
    calibration_->show();
    calibration_->raise();
    calibration_->activateWindow();
}

void FrmTempView::ShowAboutWindow() {
    if (!about_) about_ = new FrmAboutUs(this);
    about_->show();
    about_->raise();
    about_->activateWindow();
}

// Returns false for a key that maps to no keypad key, so the caller can pass the event on.
bool FrmTempView::PressFromKeyboard(int qtKey, Qt::KeyboardModifiers modifiers) {
    const auto action = KeypadKeyFor(qtKey, modifiers);
    if (!action) return false;
    // The key acts at once, so fast typing loses nothing (an animated click
    // swallows a repeat of the same key while it is still down), and its
    // on-screen button visibly goes down for a moment.
    QPushButton* b = keys_.at(action->button);
    // A typed minus goes to the model's TypeMinus rather than to Press, though the button shown
    // pressed is still the one KeypadKeyFor names.
    if (action->typedMinus) {
        model_.TypeMinus();
        Refresh();
    } else {
        Press(action->button);
    }
    b->setDown(true);
    // The timer's context is the button, so the release is dropped if the button no longer exists
    // when the timer fires.
    QTimer::singleShot(kKeyFlashMs, b, [b] { b->setDown(false); });
    return true;
}

void FrmTempView::keyPressEvent(QKeyEvent* event) {
    // Accepted keys stop here; any other key goes to QMainWindow's own handling.
    if (PressFromKeyboard(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool FrmTempView::eventFilter(QObject* watched, QEvent* event) {
    // A left-button release on a mode caption acts as a click on its mode and is consumed, so the
    // label sees nothing of it.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (const auto caption = modeCaptions_.find(watched); caption != modeCaptions_.end()) {
            ClickMode(caption->second);
            return true;
        }
    }
    // A menu bar that holds the focus gives the calculator's keys back to the
    // calculator; while a menu title is lit, Enter and Esc still serve it.
    if (watched == menuBar() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A lit menu title means the user is moving through the menus with the keyboard.
        const bool navigating = menuBar()->activeAction() != nullptr;
        const bool menuKey =
            key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape;
        // While navigating, Enter and Esc stay with the menu bar; any other keypad key is taken by
        // the calculator.
        if (!(navigating && menuKey) && PressFromKeyboard(key->key(), key->modifiers())) {
            central_->setFocus(Qt::OtherFocusReason);  // which also ends the menu bar's keyboard mode
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void FrmTempView::changeEvent(QEvent* event) {
    // Each time the window becomes active the model is told first; the keyboard focus then returns
    // to central_ unless another widget holds it, or the menu bar holds it with no title lit.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        model_.Activate();
        if (!focusWidget() || (focusWidget() == menuBar() && !menuBar()->activeAction())) {
            central_->setFocus(Qt::ActiveWindowFocusReason);
        }
    }
    // A palette change, such as a switch to a dark theme, recolours the notices.
    if (event->type() == QEvent::PaletteChange) ColourNotice();
    QMainWindow::changeEvent(event);
}

// Legible on the background of any palette, light or dark.
void FrmTempView::ColourNotice() {
    // The same palette, with its text colour taken from NoticeColour, is given to all three
    // notices.
    QPalette notice = junctionNotice_->palette();
    notice.setColor(QPalette::WindowText, NoticeColour(palette()));
    junctionNotice_->setPalette(notice);
    leadsNotice_->setPalette(notice);
    exactNotice_->setPalette(notice);
}

void FrmTempView::closeEvent(QCloseEvent* event) {
    // Every open editing window is asked first, and the close is refused if any of them answers
    // no, so a refusal leaves all of them open.
    if ((sensors_ && !sensors_->MayDiscard()) || (loop_ && !loop_->MayDiscard()) ||
        (calibration_ && !calibration_->MayDiscard())) {
        event->ignore();
        return;
    }
    // Only after every window has agreed is each of them closed without saving.
    if (sensors_) sensors_->CloseDiscarding();
    if (loop_) loop_->CloseDiscarding();
    if (calibration_) calibration_->CloseDiscarding();
    // The list is spelt out as QWidget* so that pointers of three different window types fit in
    // one loop; null entries are skipped.
    for (QWidget* other : std::initializer_list<QWidget*>{table_, references_, about_}) {
        if (other) other->close();
    }
    QMainWindow::closeEvent(event);
}

void FrmTempView::showEvent(QShowEvent* event) {
    // shown_ makes this run on the first show only: the window is centred on its screen's
    // available area, and later shows keep the position the user left it at.
    if (!shown_) {
        shown_ = true;
        if (QScreen* screen = this->screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
        // The notices are coloured here as well as on palette changes, so the first show already
        // has a colour set.
        ColourNotice();
        central_->setFocus(Qt::ActiveWindowFocusReason);
    }
    QMainWindow::showEvent(event);
}

}  // namespace quelvarin
