/*
 * Builds a dialog for entering the reference junction temperature in the chosen unit. Every change
 * to the field runs Check. Check parses the text with ParseReferenceJunction, shows the problem it
 * reports and enables OK only when a Celsius value comes back. OK parses once more through value()
 * before accepting. The event filter turns the arrow keys, the page keys and the wheel into Step.
 * Step rewrites the field as a rounded, clamped number, and that text change runs Check again.
 */
#include "app/junction_dialog.h"

#include <algorithm>

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "app/qt_helpers.h"
#include "values/text_number.h"
#include "window/frm_temp.h"

namespace quelvarin {

FrmReferenceJunction::FrmReferenceJunction(QWidget* parent, double celsius, TemperatureUnit unit)
    : QDialog(parent), unit_(unit), current_(celsius) {
    setObjectName("frmReferenceJunction");
    setWindowTitle(QStringLiteral("Reference Junction"));
    // With this attribute, finishing or closing the dialog deletes it, so value() can only be read
    // before that happens, for example from a handler of accepted.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    // The dialog grows to show a reason whole, and shrinks back without one.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    const QString symbol = Q(UnitSymbol(unit));
    // The fourth argument is the entry's resolution: two decimals in kelvin, one in the other
    // units.
    auto* text =
        new QLabel(QStringLiteral("Temperature of the thermocouple's reference junction\n"
                                  "(the meter's terminals), %1 to %2 %3, to %4 %3:")
                       .arg(Q(TemperatureText(kJunctionLowest, unit)), Q(TemperatureText(kJunctionHighest, unit)),
                            symbol, unit == TemperatureUnit::Kelvin ? "0.01" : "0.1"),
                   this);
    text->setObjectName("lblReferenceJunctionRange");
    layout->addWidget(text);

    auto* row = new QHBoxLayout;
    // The field starts with the junction the dialog was given, formatted by JunctionText in
    // `unit`.
    field_ = new QLineEdit(Q(JunctionText(celsius, unit)), this);
    field_->setObjectName("txtReferenceJunction");
    field_->setAccessibleName(QStringLiteral("Reference junction temperature"));
    field_->setToolTip(QStringLiteral("Type the temperature; Up and Down step it by 0.1 %1").arg(symbol));
    // The filter lets eventFilter see key presses and wheel turns before the line edit handles
    // them.
    field_->installEventFilter(this);
    text->setBuddy(field_);
    row->addWidget(field_, 1);
    row->addWidget(new QLabel(symbol, this));
    layout->addLayout(row);

    problem_ = new QLabel(this);
    problem_->setObjectName("lblReferenceJunctionProblem");
    problem_->setAccessibleName(QStringLiteral("Problem with the temperature"));
    problem_->setWordWrap(true);
    // The problem text is drawn in the notice colour worked out from the dialog's own palette.
    QPalette warning = problem_->palette();
    warning.setColor(QPalette::WindowText, NoticeColour(palette()));
    problem_->setPalette(warning);
    layout->addWidget(problem_);

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons_->setObjectName("bttReferenceJunction");
    layout->addWidget(buttons_);
    // Parses again instead of relying on the button's enabled state, so accept() runs only when
    // the text is a temperature in range.
    connect(buttons_, &QDialogButtonBox::accepted, this, [this] {
        if (value()) accept();
    });
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(field_, &QLineEdit::textChanged, this, &FrmReferenceJunction::Check);
    // Run once at the start, so the problem label and the OK state match the initial text before
    // any edit.
    Check();
}

std::optional<double> FrmReferenceJunction::value() const {
    // An empty optional means the text is not a temperature in range; the same parse drives Check,
    // so value() and the OK button always agree.
    return ParseReferenceJunction(field_->text().toStdString(), unit_, current_).celsius;
}

void FrmReferenceJunction::Check() {
    const JunctionEntry entry = ParseReferenceJunction(field_->text().toStdString(), unit_, current_);
    problem_->setText(Q(entry.problem));
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(entry.celsius.has_value());
}

void FrmReferenceJunction::Step(double by) {
    // A comma counts as a decimal point. Text that does not parse steps from 0. With one decimal,
    // "21.34" stepped by 0.1 rounds 21.44 to 21.4. The clamp keeps every step inside the junction
    // limits. If rounding fails, the step starts from 0 before clamping.
    const auto now = TextToNumber(field_->text().replace(',', '.').trimmed().toStdString());
    const JunctionLimits limits = JunctionLimitsIn(unit_);
    const double next =
        std::clamp(RoundHalfEven(now.value_or(0.0) + by, limits.decimals).value_or(0.0), limits.lowest, limits.highest);
    // setText fires textChanged, so Check runs on the stepped value. selectAll means the next
    // typed character replaces it.
    field_->setText(Q(NumberToText(next)));
    field_->selectAll();
}

void FrmReferenceJunction::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Typing replaces the value as a whole.
    field_->setFocus(Qt::OtherFocusReason);
    field_->selectAll();
}

bool FrmReferenceJunction::eventFilter(QObject* watched, QEvent* event) {
    // Returning true consumes these keys, so the line edit does not also move its cursor. All
    // other keys fall through to the base class.
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Up: Step(0.1); return true;
            case Qt::Key_Down: Step(-0.1); return true;
            case Qt::Key_PageUp: Step(1.0); return true;
            case Qt::Key_PageDown: Step(-1.0); return true;
            default: break;
        }
    }
    if (watched == field_ && event->type() == QEvent::Wheel) {
        // A positive vertical delta steps up by 0.1. Any other delta, including zero, steps down.
        Step(static_cast<QWheelEvent*>(event)->angleDelta().y() > 0 ? 0.1 : -0.1);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace quelvarin
