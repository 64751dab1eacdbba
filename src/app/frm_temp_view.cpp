#include "app/frm_temp_view.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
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
#include <QTimer>
#include <QVBoxLayout>

#include "app/info_windows_view.h"
#include "app/keyboard.h"
#include "app/qt_text.h"
#include "window/info_windows.h"

namespace quelvarin {

namespace {

constexpr int kKeyFlashMs = 100;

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
    if (s == SensorType::PT100) return QKeySequence(Qt::Key_P);
    if (s == SensorType::PT200) return QKeySequence(Qt::SHIFT | Qt::Key_P);
    return QKeySequence(Q(SensorCode(s)));
}

QString SensorDescription(SensorType s) {
    if (s == SensorType::PT100) return QStringLiteral("PT-100 resistance thermometer");
    if (s == SensorType::PT200) return QStringLiteral("PT-200 resistance thermometer");
    return QStringLiteral("Type %1 thermocouple").arg(Q(SensorCode(s)));
}

}  // namespace

FrmTempView::FrmTempView(QWidget* parent) : QMainWindow(parent) {
    setObjectName("frmTemp");
    setWindowTitle(Q(kMainCaption));
    setWindowIcon(AppIcon());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setCentralWidget(BuildCentral());
    BuildMenus();
    model_.Load();
    // The menu bar adds its own height to the fixed outer size.
    setFixedSize(TwipsToPixels(model_.widthTwips()),
                 TwipsToPixels(model_.heightTwips()) + menuBar()->sizeHint().height());
    Refresh();
}

QWidget* FrmTempView::BuildCentral() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(3);

    auto* title = new QLabel(Q(kMainTitle), central);
    title->setObjectName("lblTitle");
    title->setAlignment(Qt::AlignCenter);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    title->setFont(titleFont);
    layout->addWidget(title);

    // The two display fields with their captions.
    auto* display = new QGridLayout;
    display->setHorizontalSpacing(6);
    display->setVerticalSpacing(2);
    auto makeField = [&](const char* name, int capacity, const QString& accessible) {
        auto* field = new QLineEdit(central);
        field->setObjectName(name);
        field->setAccessibleName(accessible);
        field->setReadOnly(true);
        field->setAlignment(Qt::AlignRight);
        field->setMaxLength(capacity);
        field->setFocusPolicy(Qt::NoFocus);
        field->setFixedWidth(150);
        QFont f = field->font();
        f.setPointSizeF(f.pointSizeF() * 1.2);
        f.setBold(true);
        field->setFont(f);
        return field;
    };
    txtMicrovolt_ = makeField("txtMicrovolt", 7, "EMF or resistance");
    txtResult_ = makeField("txtResult", 8, "Temperature");
    label4_ = new QLabel(central);
    label4_->setObjectName("Label4");
    label5_ = new QLabel(central);
    label5_->setObjectName("Label5");
    // Shown while the reference junction is not at 0 °C, so a compensated
    // figure is never taken for an uncompensated one.
    junctionNotice_ = new QLabel(central);
    junctionNotice_->setObjectName("lblReferenceJunction");
    junctionNotice_->setAccessibleName("Reference junction temperature");
    junctionNotice_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    junctionNotice_->setStyleSheet("color: #b03a2e; font-weight: bold;");
    display->addWidget(junctionNotice_, 0, 0, 2, 1);
    display->addWidget(txtMicrovolt_, 0, 1);
    display->addWidget(label4_, 0, 2);
    display->addWidget(txtResult_, 1, 1);
    display->addWidget(label5_, 1, 2);
    display->setColumnStretch(0, 1);
    display->setColumnStretch(3, 1);
    display->setColumnMinimumWidth(2, 80);
    layout->addLayout(display);

    // The row of four modes, each option with its clickable caption.
    auto* modes = new QHBoxLayout;
    modes->addStretch();
    for (const ModeInfo& m : kModes) {
        const int number = static_cast<int>(m.mode) + 1;
        const QString tip = QStringLiteral("%1 (Ctrl+%2)").arg(Q(m.caption)).arg(number);
        auto* option = new QRadioButton(central);
        option->setObjectName(Q(m.optionName));
        option->setAccessibleName(Q(m.caption));
        option->setAutoExclusive(false);
        option->setFocusPolicy(Qt::NoFocus);
        option->setToolTip(tip);
        connect(option, &QRadioButton::clicked, this, [this, mode = m.mode] { ClickMode(mode); });
        auto* caption = new QLabel(Q(m.caption), central);
        caption->setObjectName(Q(m.labelName));
        caption->setAccessibleName(Q(m.caption) + QStringLiteral(" caption"));
        caption->setToolTip(tip);
        caption->setCursor(Qt::PointingHandCursor);
        caption->installEventFilter(this);
        modeOptions_[m.mode] = option;
        modes->addWidget(option);
        modes->addWidget(caption);
        modes->addSpacing(8);
    }
    modes->addStretch();
    layout->addLayout(modes);

    // Sensors on the left, keypad on the right.
    auto* lower = new QHBoxLayout;
    auto* frame3 = new QGroupBox(QStringLiteral("Temperature Elements"), central);
    frame3->setObjectName("Frame3");
    auto* sensors = new QGridLayout(frame3);
    sensors->setContentsMargins(4, 2, 4, 2);
    sensors->setVerticalSpacing(0);
    for (const SensorInfo& s : kSensorOptions) {
        auto* option = new QRadioButton(frame3);
        option->setObjectName(Q(s.optionName));
        option->setAccessibleName(SensorDescription(s.sensor));
        option->setAutoExclusive(false);
        option->setFocusPolicy(Qt::NoFocus);
        option->setToolTip(QStringLiteral("%1 (%2)")
                               .arg(SensorDescription(s.sensor),
                                    SensorShortcut(s.sensor).toString(QKeySequence::NativeText)));
        connect(option, &QRadioButton::clicked, this, [this, sensor = s.sensor] { ClickSensor(sensor); });
        auto* caption = new QLabel(Q(s.caption), frame3);
        caption->setObjectName(QStringLiteral("Label") + Q(SensorCode(s.sensor)));
        caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        sensors->addWidget(option, s.row * 2, s.column, Qt::AlignHCenter);
        sensors->addWidget(caption, s.row * 2 + 1, s.column);
        sensorOptions_[s.sensor] = option;
    }
    lower->addWidget(frame3, 1);

    auto* keypadPanel = new QWidget(central);
    keypadPanel->setFixedWidth(196);
    auto* keypad = new QGridLayout(keypadPanel);
    keypad->setContentsMargins(0, 6, 0, 0);
    keypad->setSpacing(3);
    for (const KeyInfo& k : kKeys) {
        auto* b = new QPushButton(Q(k.caption), central);
        b->setObjectName(Q(k.controlName));
        b->setAccessibleName(KeyDescription(k.key));
        b->setToolTip(QStringLiteral("%1 (%2)").arg(KeyDescription(k.key), KeyboardHint(k.key)));
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        b->setMinimumSize(40, 26);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        connect(b, &QPushButton::clicked, this, [this, key = k.key] { Press(key); });
        keypad->addWidget(b, k.row, k.column, 1, k.columnSpan);
        keys_[k.key] = b;
    }
    lower->addWidget(keypadPanel);
    layout->addLayout(lower, 1);

    QFont footerFont = font();
    footerFont.setBold(true);
    footerFont.setPointSizeF(footerFont.pointSizeF() * 0.8);
    for (std::size_t i = 0; i < kMainFooter.size(); ++i) {
        auto* line = new QLabel(Q(kMainFooter[i]), central);
        line->setObjectName(QStringLiteral("lblFooter%1").arg(i + 1));
        line->setAlignment(Qt::AlignCenter);
        line->setFont(footerFont);
        layout->addWidget(line);
    }
    return central;
}

void FrmTempView::BuildMenus() {
    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    QAction* copy = edit->addAction(QStringLiteral("&Copy"), this, &FrmTempView::CopyResult);
    copy->setObjectName("actCopy");
    copy->setShortcut(QKeySequence::Copy);
    QAction* paste = edit->addAction(QStringLiteral("&Paste"), this, &FrmTempView::PasteEntry);
    paste->setObjectName("actPaste");
    paste->setShortcut(QKeySequence::Paste);

    QMenu* options = menuBar()->addMenu(QStringLiteral("&Options"));
    QAction* junction = options->addAction(QStringLiteral("Reference Junction..."), this,
                                           &FrmTempView::ShowReferenceJunctionDialog);
    junction->setObjectName("actReferenceJunction");

    QMenu* mode = menuBar()->addMenu(QStringLiteral("&Mode"));
    for (const ModeInfo& m : kModes) {
        QAction* a = mode->addAction(Q(m.caption), this, [this, m = m.mode] { ClickMode(m); });
        a->setObjectName(QStringLiteral("act") + Q(m.optionName).mid(3));
        a->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + static_cast<int>(m.mode))));
    }

    QMenu* sensor = menuBar()->addMenu(QStringLiteral("&Sensor"));
    for (SensorType s : kAllSensors) {
        QAction* a = sensor->addAction(SensorDescription(s), this, [this, s] { ClickSensor(s); });
        a->setObjectName(QStringLiteral("actSensor") + Q(SensorCode(s)));
        a->setShortcut(SensorShortcut(s));
    }
    connect(sensor, &QMenu::aboutToShow, this, [this, sensor] {
        for (QAction* a : sensor->actions()) {
            const auto s = SensorFromName(a->objectName().mid(9).toStdString());
            a->setEnabled(s && model_.sensorEnabled(*s));
        }
    });

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    QAction* refs = help->addAction(QStringLiteral("References"), this, &FrmTempView::ShowReferencesWindow);
    refs->setObjectName("actReferences");
    refs->setShortcut(QKeySequence::HelpContents);
    QAction* about = help->addAction(QStringLiteral("About Quelvarin"), this, &FrmTempView::ShowAboutWindow);
    about->setObjectName("actAbout");
}

void FrmTempView::ShowReferenceJunctionDialog() {
    if (!junctionDialog_) {
        auto* dialog = new QDialog(this);
        dialog->setObjectName("frmReferenceJunction");
        dialog->setWindowTitle(QStringLiteral("Reference Junction"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(dialog);
        auto* text = new QLabel(QStringLiteral("Temperature of the thermocouple's reference junction\n"
                                               "(the meter's terminals), in degrees Celsius:"),
                                dialog);
        layout->addWidget(text);
        auto* spin = new QDoubleSpinBox(dialog);
        spin->setObjectName("spnReferenceJunction");
        spin->setAccessibleName(QStringLiteral("Reference junction temperature"));
        spin->setRange(-50.0, 100.0);
        spin->setDecimals(1);
        spin->setSingleStep(0.1);
        spin->setSuffix(QStringLiteral(" \u00B0C"));
        spin->setValue(model_.referenceJunction());
        layout->addWidget(spin);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
        buttons->setObjectName("bttReferenceJunction");
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
        connect(dialog, &QDialog::accepted, this, [this, spin] {
            model_.SetReferenceJunction(spin->value());
            Refresh();
        });
        junctionDialog_ = dialog;
    }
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

void FrmTempView::Refresh() {
    txtMicrovolt_->setText(QString::fromStdString(model_.txtMicrovolt().text()));
    txtResult_->setText(QString::fromStdString(model_.txtResult().text()));
    label4_->setText(QString::fromStdString(model_.label4()));
    label5_->setText(QString::fromStdString(model_.label5()));
    junctionNotice_->setText(QString::fromStdString(model_.referenceJunctionNotice()));
    for (auto& [mode, option] : modeOptions_) {
        const QSignalBlocker block(option);
        option->setChecked(model_.mode() == mode);
    }
    for (auto& [sensor, option] : sensorOptions_) {
        const QSignalBlocker block(option);
        option->setEnabled(model_.sensorEnabled(sensor));
        option->setChecked(model_.sensor() == sensor);
    }
}

void FrmTempView::CopyResult() {
    QGuiApplication::clipboard()->setText(QString::fromStdString(model_.outputField().text()));
}

void FrmTempView::PasteEntry() {
    model_.Paste(QGuiApplication::clipboard()->text().toStdString());
    Refresh();
}

void FrmTempView::ShowReferencesWindow() {
    if (!references_) references_ = new FrmReferences(this);
    references_->show();
    references_->raise();
    references_->activateWindow();
}

void FrmTempView::ShowAboutWindow() {
    if (!about_) about_ = new FrmAboutUs(this);
    about_->show();
    about_->raise();
    about_->activateWindow();
}

void FrmTempView::keyPressEvent(QKeyEvent* event) {
    if (const auto key = KeypadKeyFor(event->key(), event->modifiers())) {
        // The key acts at once, so fast typing loses nothing (an animated click
        // swallows a repeat of the same key while it is still down), and its
        // on-screen button visibly goes down for a moment.
        QPushButton* b = keys_.at(*key);
        Press(*key);
        b->setDown(true);
        QTimer::singleShot(kKeyFlashMs, b, [b] { b->setDown(false); });
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool FrmTempView::eventFilter(QObject* watched, QEvent* event) {
    // Only the mode captions watch for clicks; the model knows which mode each selects.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        model_.ClickLabel(watched->objectName().toStdString())) {
        Refresh();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void FrmTempView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) model_.Activate();
    QMainWindow::changeEvent(event);
}

void FrmTempView::showEvent(QShowEvent* event) {
    if (!centred_) {
        centred_ = true;
        if (QScreen* screen = this->screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QMainWindow::showEvent(event);
}

}  // namespace quelvarin
