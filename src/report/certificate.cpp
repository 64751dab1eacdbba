/*
 * Renders a calibration run as a paginated certificate, either as PDF bytes or as a file.
 * PaintCertificate turns the run header, reference, source, units under test and uncertainty
 * statement into a flat list of Blocks inside a Layout. It does the same for each UUT's result
 * tables, notes, deviation plot and fitted coefficients. Each Block knows only its height and how
 * to paint itself at a given top. Layout::Paint then places the blocks on pages, keeping chained
 * blocks together and repeating table headings, and paints them with a footer. CertificatePdf runs
 * this on a QPdfWriter over an in-memory buffer, and OffscreenGui supplies the QGuiApplication
 * that font metrics and painting need when run from the command line.
 */
#include "report/certificate.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>
#include <QTextLayout>

#include "curves/calibrated.h"
#include "files/user_file.h"
#include "report/deviation_plot.h"
#include "version.h"

namespace quelvarin {

namespace {

// Builds the QString from the view's pointer and length, so the text need not be null-terminated.
QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A number of the run file as its shortest round-trip text, in plain
// decimals as a reader expects on a certificate ("0.0001", not "1e-04").
QString Figure(double x) {
    // Fixed notation with no precision asks to_chars for the shortest digits that read back to the
    // same double. A value whose fixed form needs more than 32 characters, such as 1e40 with its
    // 41 digits, fails with value_too_large and yields an empty string.
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed);
    return ec == std::errc() ? Q(std::string_view(buffer, static_cast<std::size_t>(end - buffer))) : QString();
}

// The unit a reading of `kind` is in.
QString ReadingUnit(ReadingKind kind) {
    // A kind outside the listed enumerators falls through to the empty string after the switch.
    switch (kind) {
        case ReadingKind::Ohms: return QStringLiteral("\u03A9");
        case ReadingKind::Ratio: return QStringLiteral("(W)");
        case ReadingKind::Microvolt: return QStringLiteral("\u00B5V");
        case ReadingKind::Millivolt: return QStringLiteral("mV");
        case ReadingKind::Celsius: return QStringLiteral("\u00B0C");
        case ReadingKind::Milliamps: return QStringLiteral("mA");
    }
    return {};
}

// A built-in curve is reported as such even when a profile of that name exists, and a name with no
// matching profile is shown bare.
QString SensorText(const RunSensor& sensor, std::span<const Profile> profiles) {
    if (sensor.name.empty()) return QStringLiteral("none named");
    QString text = Q(sensor.name);
    if (sensor.builtIn) {
        text += QStringLiteral(" (built-in curve)");
    } else if (const auto found = FindProfile(profiles, sensor.name)) {
        text += QStringLiteral(" (%1 profile)").arg(Q(KindName(KindOf(profiles[*found]))));
    }
    return text;
}

// One piece of the flow of the certificate: its height and how to paint it
// at a given top. A heading keeps with the piece after it; a table's rows
// name the heading that is repeated on a page they start.
struct Block {
    Block() = default;
    Block(double h, std::function<void(QPainter&, double)> p, bool keep = false, std::shared_ptr<Block> r = {})
        : height(h), paint(std::move(p)), keepWithNext(keep), repeat(std::move(r)) {}
    // Height in device pixels; paint receives the top y that Paint chose for it.
    double height = 0.0;
    std::function<void(QPainter&, double)> paint;
    // When set, Paint moves this block to a new page together with the block after it.
    bool keepWithNext = false;
    // Painted first on any page this block starts; all rows of one table share the same one.
    std::shared_ptr<Block> repeat;
};

// Collects Blocks in order, then places and paints them; all sizes are in the device's pixels.
// Pieces are added with Text, Heading, Field, Table, space or add, and Paint is called once at the
// end. The paint functions capture this, so the Layout must outlive Paint.
class Layout {
public:
    Layout(QPagedPaintDevice& device, const QRect& page) : device_(device) {
        // An 18 mm margin converted to pixels: at 300 dpi that is 300 × 18 / 25.4 ≈ 212.6 px on
        // each side.
        margin_ = device.logicalDpiX() * 18.0 / 25.4;
        left_ = page.left() + margin_;
        width_ = page.width() - 2 * margin_;
        top_ = page.top() + margin_;
        bottom_ = page.bottom() - margin_;
        font_ = QFont(QStringLiteral("sans-serif"));
        font_.setPointSizeF(9.0);
        // No ligatures: the PDF's text is searched and copied as typed.
        font_.setStyleStrategy(QFont::PreferNoShaping);
        bold_ = font_;
        bold_.setBold(true);
        // The body font's line spacing on this device, the unit for spacing, fields and the
        // footer.
        line_ = QFontMetricsF(font_, &device).lineSpacing();
    }

    double left() const { return left_; }
    double width() const { return width_; }
    double line() const { return line_; }
    // Two lines at the bottom are reserved for the footer, the same reserve Paint uses for the end
    // of a page.
    double pageHeight() const { return bottom_ - top_ - line_ * 2; }
    const QFont& font() const { return font_; }
    const QFont& bold() const { return bold_; }
    QPagedPaintDevice& device() const { return device_; }

    void add(Block block) { blocks_.push_back(std::move(block)); }
    // An empty piece that only advances y; like any other piece, it can be pushed to a new page.
    void space(double lines) {
        add({line_ * lines, [](QPainter&, double) {}});
    }

    // `text` broken into lines no wider than `width` in `font`: at its line
    // breaks, between words, and inside a word longer than a line.
    QStringList Wrapped(const QString& text, const QFont& font, double width) const {
        QStringList lines;
        // Each '\n'-separated paragraph is laid out on its own, so an explicit break always starts
        // a new line.
        for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
            QTextLayout layout(paragraph, font, &device_);
            QTextOption option;
            // Breaks between words when it can, and inside a word only when that word alone is
            // wider than width.
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            bool any = false;
            for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
                l.setLineWidth(width);
                // Trimming drops the space left at the end of a line broken between words.
                lines << paragraph.mid(l.textStart(), l.textLength()).trimmed();
                any = true;
            }
            layout.endLayout();
            // An empty paragraph still takes one blank line, so consecutive '\n' keep their
            // vertical space.
            if (!any) lines << QString();
        }
        return lines;
    }

    // A paragraph, each of its lines a piece of its own so that it can go
    // on over a page break.
    void Text(const QString& text, const QFont& font, double indent = 0.0) {
        // The line height follows the given font, so a 16 pt title makes taller blocks than body
        // text.
        const double height = QFontMetricsF(font, &device_).lineSpacing();
        for (const QString& l : Wrapped(text, font, width_ - indent)) {
            // The line, font and indent are captured by value; this is used for left_ and width_
            // when Paint runs.
            add({height, [this, l, font, indent, height](QPainter& p, double y) {
                     p.setFont(font);
                     p.drawText(QRectF(left_ + indent, y, width_ - indent, height), Qt::AlignLeft | Qt::AlignVCenter,
                                l);
                 }});
        }
    }

    void Heading(const QString& text, double points) {
        QFont font = bold_;
        font.setPointSizeF(points);
        // The space before the heading is a separate block that is not kept with it, so a page
        // break may fall between them.
        space(0.9);
        const std::size_t first = blocks_.size();
        Text(text, font);
        // Every line of the heading is marked, so Paint moves the whole heading together with the
        // first block after it. For example, a two-line heading followed by a table heading and
        // one row needs all four heights to fit.
        for (std::size_t i = first; i < blocks_.size(); ++i) blocks_[i].keepWithNext = true;
    }

    // "label: value", the value wrapped beside the labels' column.
    void Field(const QString& label, const QString& value) {
        // A blank or whitespace-only value drops the whole field, label included.
        if (value.trimmed().isEmpty()) return;
        // Labels get a fixed 28 % of the text width, and the value wraps in the rest.
        const double labels = width_ * 0.28;
        bool first = true;
        for (const QString& l : Wrapped(value, font_, width_ - labels)) {
            // Only the first wrapped line carries the label; continuation lines leave the label
            // column blank.
            const QString shown = first ? label : QString();
            add({line_, [this, shown, l, labels](QPainter& p, double y) {
                     p.setFont(bold_);
                     p.drawText(QRectF(left_, y, labels, line_), Qt::AlignLeft | Qt::AlignVCenter, shown);
                     p.setFont(font_);
                     p.drawText(QRectF(left_ + labels, y, width_ - labels, line_), Qt::AlignLeft | Qt::AlignVCenter, l);
                 }});
            first = false;
        }
    }

    // A table: headings (each on up to two lines, broken at '\n') over
    // rows of cells, every column as wide as its widest text; a table too
    // wide for the page is set in a smaller type. `groups` names spans of
    // columns above the headings (first column, count, name).
    void Table(const QStringList& headings, const std::vector<QStringList>& rows,
               const std::vector<std::tuple<int, int, QString>>& groups = {}) {
        const int columns = static_cast<int>(headings.size());
        QFont font = font_;
        QFont bold = bold_;
        std::vector<double> widths;
        double gap = 0.0;
        // Tries 9 pt, then 8.5, 8 and so on, and stops at the first size whose columns fit the
        // width. It also stops at 5 pt, which is used even if the table still overflows.
        for (double points = 9.0;; points -= 0.5) {
            font.setPointSizeF(points);
            bold.setPointSizeF(points);
            const QFontMetricsF plain(font, &device_), strong(bold, &device_);
            // Tables with more than 8 columns use a gap one M wide instead of two, so wide tables
            // shrink less.
            gap = plain.horizontalAdvance(columns > 8 ? QStringLiteral("M") : QStringLiteral("MM"));
            widths.assign(static_cast<std::size_t>(columns), 0.0);
            for (int c = 0; c < columns; ++c) {
                double& w = widths[static_cast<std::size_t>(c)];
                for (const QString& part : headings[c].split(QLatin1Char('\n'))) {
                    w = std::max(w, strong.horizontalAdvance(part));
                }
                for (const QStringList& row : rows) {
                    // row.value returns an empty string for a missing cell, so rows shorter than
                    // the headings are allowed.
                    for (const QString& part : row.value(c).split(QLatin1Char('\n'))) {
                        w = std::max(w, plain.horizontalAdvance(part));
                    }
                }
            }
            // One extra gap is counted when there are two or more groups, matching the extra gap
            // placed before a group that starts past column 1. For the 11-column as-found/as-left
            // table this gives 10 gaps plus 1.
            double total = gap * static_cast<double>(columns - 1 + (groups.size() > 1 ? 1 : 0));
            for (const double w : widths) total += w;
            if (total <= width_ || points <= 5.0) break;
        }
        std::vector<double> xs;
        double x = left_;
        for (int c = 0; c < columns; ++c) {
            // Groups after the first stand a little apart.
            for (const auto& group : groups) {
                // A group starting at column 0 or 1 gets no extra gap, so the first group after
                // the set point column sits at its normal place.
                if (std::get<0>(group) == c && c > 1) x += gap;
            }
            xs.push_back(x);
            x += widths[static_cast<std::size_t>(c)] + gap;
        }
        const double height = QFontMetricsF(font, &device_).lineSpacing();
        // The rule under the headings is a fourteenth of a line thick, but never thinner than one
        // pixel.
        const double rule = std::max(1.0, height / 14.0);
        // The heading block is shared: a copy is added to the flow here, and every row refers to
        // it as repeat, so Paint can draw it again at the top of a page a row starts.
        const auto head = std::make_shared<Block>();
        // Two lines for the column headings, one more for group names when there are groups, and
        // 0.3 of a line for the rule.
        const double headLines = groups.empty() ? 2.0 : 3.0;
        head->height = height * (headLines + 0.3);
        head->keepWithNext = true;
        head->paint = [=, this](QPainter& p, double y) {
            p.setFont(bold);
            double top = y;
            if (!groups.empty()) {
                for (const auto& [from, count, name] : groups) {
                    const double x0 = xs[static_cast<std::size_t>(from)];
                    const double x1 = xs[static_cast<std::size_t>(from + count - 1)] +
                                      widths[static_cast<std::size_t>(from + count - 1)];
                    p.drawText(QRectF(x0, top, x1 - x0, height), Qt::AlignCenter, name);
                    p.drawLine(QPointF(x0, top + height), QPointF(x1, top + height));
                }
                top += height;
            }
            for (int c = 0; c < columns; ++c) {
                const QStringList parts = headings[c].split(QLatin1Char('\n'));
                for (int i = 0; i < parts.size() && i < 2; ++i) {
                    // Headings are bottom-aligned on two lines. A one-part heading sits on the
                    // second line (2 − 1 + 0), a two-part heading uses both, and parts past the
                    // second are not drawn.
                    const double row = top + height * (2 - parts.size() + i);
                    p.drawText(
                        QRectF(xs[static_cast<std::size_t>(c)], row, widths[static_cast<std::size_t>(c)], height),
                        (c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, parts[i]);
                }
            }
            p.setPen(QPen(Qt::black, rule));
            // The rule runs from the left margin to the right edge of the last column, since x
            // ends one gap past it.
            p.drawLine(QPointF(left_, top + height * 2.15), QPointF(x - gap, top + height * 2.15));
        };
        // The copy placed in the flow has no repeat of its own.
        add(*head);
        for (const QStringList& row : rows) {
            qsizetype lines = 1;
            // A row is as tall as its cell with the most lines; a conditional verdict broken onto
            // two lines makes the row two lines high.
            for (const QString& cell : row) lines = std::max(lines, cell.count(QLatin1Char('\n')) + 1);
            add({height * static_cast<double>(lines),
                 [=](QPainter& p, double y) {
                     p.setFont(font);
                     for (int c = 0; c < columns; ++c) {
                         const QStringList parts = row.value(c).split(QLatin1Char('\n'));
                         for (qsizetype i = 0; i < parts.size(); ++i) {
                             p.drawText(QRectF(xs[static_cast<std::size_t>(c)], y + height * static_cast<double>(i),
                                               widths[static_cast<std::size_t>(c)], height),
                                        (c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, parts[i]);
                         }
                     }
                 },
                 false, head});
        }
    }

    // Places every piece: a piece that does not fit goes on to the next
    // page (with its table's heading again), a heading with the piece after
    // it. Then paints page by page with "page N of M" at the foot.
    void Paint(const QString& footer) {
        // Placement comes first and painting second, because each footer needs the total page
        // count.
        struct Placed {
            int page;
            double y;
            const Block* block;
        };
        std::vector<Placed> placed;
        int page = 0;
        double y = top_;
        // The usable bottom leaves two lines for the footer, as pageHeight does.
        const double end = bottom_ - line_ * 2;
        for (std::size_t i = 0; i < blocks_.size(); ++i) {
            double need = blocks_[i].height;
            // need adds the heights of every block reached through an unbroken chain of
            // keepWithNext. This way a heading is moved to a new page rather than left at a page's
            // foot without what follows it.
            for (std::size_t j = i; j < blocks_.size() && blocks_[j].keepWithNext && j + 1 < blocks_.size(); ++j) {
                need += blocks_[j + 1].height;
            }
            // The y > top_ test stops a piece taller than the page from moving on forever: at the
            // top of a page it is placed anyway and overflows.
            if (y + need > end && y > top_) {
                ++page;
                y = top_;
                // On the fresh page, a table row first gets its table's heading, whose height is
                // added before the row.
                if (blocks_[i].repeat) {
                    placed.push_back({page, y, blocks_[i].repeat.get()});
                    y += blocks_[i].repeat->height;
                }
            }
            placed.push_back({page, y, &blocks_[i]});
            y += blocks_[i].height;
        }
        const int pages = page + 1;
        QPainter p(&device_);
        p.setPen(Qt::black);
        int current = 0;
        // Draws the footer of page current. The footer text is on the left, elided so it stays two
        // lines' width clear of "page N of M" on the right.
        auto foot = [&] {
            p.setFont(font_);
            p.setPen(Qt::black);
            const QRectF box(left_, bottom_ - line_, width_, line_);
            const QString number = QStringLiteral("page %1 of %2").arg(current + 1).arg(pages);
            const double room = width_ - QFontMetricsF(font_, &device_).horizontalAdvance(number) - line_ * 2;
            p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetricsF(font_, &device_).elidedText(footer, Qt::ElideRight, room));
            p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, number);
        };
        for (const Placed& piece : placed) {
            // Advances page by page, closing each page with its footer before newPage.
            while (piece.page > current) {
                foot();
                device_.newPage();
                ++current;
            }
            p.setPen(Qt::black);
            piece.block->paint(p, piece.y);
        }
        // The last page's footer is drawn after its final piece.
        foot();
    }

private:
    QPagedPaintDevice& device_;
    double margin_ = 0.0, left_ = 0.0, width_ = 0.0, top_ = 0.0, bottom_ = 0.0, line_ = 0.0;
    QFont font_, bold_;
    std::vector<Block> blocks_;
};

// Any rule other than Simple gets the guard-band text.
QString Rule(DecisionRule rule) {
    if (rule == DecisionRule::Simple) {
        return QStringLiteral(
            "Decision rule: simple acceptance (ILAC-G8): a point passes when |e| \u2264 L and fails otherwise; "
            "the expanded uncertainty is stated beside each result but does not move the acceptance limit.");
    }
    return QStringLiteral(
        "Decision rule: guard band w = U (ILAC-G8): a point passes when |e| \u2264 L \u2212 U and fails when "
        "|e| > L + U; in between it is a conditional pass when |e| \u2264 L and a conditional fail otherwise. "
        "A conditional pass counts as a pass, a conditional fail as a fail.");
}

QString Statement(double coverage) {
    QString k = QStringLiteral("k = %1").arg(Figure(coverage));
    QString text = QStringLiteral(
                       "The expanded uncertainty U = k\u00B7u_c of each error is its combined standard uncertainty "
                       "u_c multiplied by the coverage factor %1")
                       .arg(k);
    // Only an exact coverage factor of 2 adds the 95 % clause; any other k ends the sentence
    // plainly.
    text += coverage == 2.0 ? QStringLiteral(
                                  ", which for a normal distribution gives a coverage probability of about "
                                  "95 %.")
                            : QStringLiteral(".");
    text += QStringLiteral(
        " It was evaluated following the GUM (JCGM 100:2008) from the reference's calibration, drift, "
        "repeatability and resolution, the source's stability and uniformity, and the repeatability and "
        "resolution of the unit under test (and its reference junction, for a thermocouple). The errors, "
        "uncertainties and limits are given as shown in the tables; the verdicts are decided on those figures.");
    return text;
}

// The rows of one UUT: per set point its as-found cell beside its as-left
// one, in the results' order.
std::vector<std::pair<const CalibrationCell*, const CalibrationCell*>> Rows(const CalibrationResults& results,
                                                                            std::size_t uut) {
    std::vector<std::pair<const CalibrationCell*, const CalibrationCell*>> rows;
    // An as-left cell joins the earliest row with the same set point text that has an as-found
    // cell and no as-left yet; otherwise it starts its own row with no as-found. For example,
    // found 0, found 100, left 0, left 50 gives rows (0: found, left), (100: found, none) and (50:
    // none, left). Any phase other than AsLeft counts as as-found.
    for (const CalibrationCell& c : results.cells) {
        if (c.uut != uut) continue;
        if (c.phase == Phase::AsLeft) {
            auto it = std::find_if(rows.begin(), rows.end(), [&](const auto& r) {
                return r.second == nullptr && r.first != nullptr && r.first->setpointText == c.setpointText;
            });
            if (it != rows.end()) {
                it->second = &c;
                continue;
            }
            rows.emplace_back(nullptr, &c);
        } else {
            rows.emplace_back(&c, nullptr);
        }
    }
    return rows;
}

// A verdict in a narrow column: "conditional" over "pass".
QString Verdict(CellVerdict verdict) {
    // Breaking after "conditional" puts the verdict on two lines, so its column stays narrow.
    return Q(VerdictName(verdict)).replace(QStringLiteral("conditional "), QStringLiteral("conditional\n"));
}

QStringList PhaseCells(const CalibrationCell* c) {
    // A missing phase still yields five empty cells, which keeps the as-left columns in place.
    if (c == nullptr) return QStringList(5, QString());
    return {Q(c->tRefText), Q(c->errorText), Q(c->expandedText), Q(c->limitText), Verdict(c->verdict)};
}

void UutSection(Layout& layout, const CertificateContent& content, std::size_t u) {
    const Run& run = content.run;
    const CalibrationResults& results = content.results;
    const UutSpec& spec = run.uuts[u];
    const QString unit = Q(UnitSymbol(results.unit));
    CellVerdict overall = CellVerdict::Pass;
    // A UUT with no overall entry is headed as a pass; when there are several entries, the last
    // one wins.
    for (const UutOverall& o : results.overall) {
        if (o.uut == u) overall = o.verdict;
    }
    layout.Heading(QStringLiteral("Results of %1: %2").arg(Q(spec.id), Q(VerdictName(overall))), 11.0);
    const auto rows = Rows(results, u);
    // The side-by-side layout is used as soon as any set point of this UUT has an as-left cell.
    const bool asLeft = std::any_of(rows.begin(), rows.end(), [](const auto& r) { return r.second != nullptr; });
    const QString reading = ReadingUnit(spec.kind);
    QStringList headings = {QStringLiteral("set point\n(%1)").arg(unit)};
    std::vector<QStringList> cells;
    if (asLeft) {
        // As-found beside as-left: the errors and verdicts side by side, the
        // readings they come from in a table of their own below.
        const QStringList phase = {QStringLiteral("t_ref\n(%1)").arg(unit), QStringLiteral("e\n(%1)").arg(unit),
                                   QStringLiteral("U\n(%1)").arg(unit), QStringLiteral("L\n(%1)").arg(unit),
                                   QStringLiteral("verdict")};
        headings << phase << phase;
        for (const auto& [found, left] : rows) {
            const CalibrationCell* any = found != nullptr ? found : left;
            cells.push_back(QStringList{Q(any->setpointText)} + PhaseCells(found) + PhaseCells(left));
        }
        // Column 0 is the set point, columns 1 to 5 the as-found phase and columns 6 to 10 the
        // as-left phase.
        layout.Table(headings, cells, {{1, 5, QStringLiteral("as found")}, {6, 5, QStringLiteral("as left")}});
        layout.space(0.5);
        std::vector<QStringList> readings;
        // The readings table lists every cell of this UUT in the results' order, one row per
        // phase, without pairing.
        for (const CalibrationCell& c : results.cells) {
            if (c.uut != u) continue;
            readings.push_back({Q(c.setpointText), Q(PhaseName(c.phase)), Q(c.meanText), Q(c.tUutText)});
        }
        layout.Table({QStringLiteral("set point\n(%1)").arg(unit), QStringLiteral("phase"),
                      QStringLiteral("mean reading\n(%1)").arg(reading), QStringLiteral("t_uut\n(%1)").arg(unit)},
                     readings);
    } else {
        headings << QStringLiteral("t_ref\n(%1)").arg(unit) << QStringLiteral("mean\n(%1)").arg(reading)
                 << QStringLiteral("t_uut\n(%1)").arg(unit) << QStringLiteral("e\n(%1)").arg(unit)
                 << QStringLiteral("U\n(%1)").arg(unit) << QStringLiteral("L\n(%1)").arg(unit)
                 << QStringLiteral("verdict");
        // With no as-left cell, every row was started by an as-found cell, so row.first is always
        // set here.
        for (const auto& row : rows) {
            const CalibrationCell& c = *row.first;
            cells.push_back({Q(c.setpointText), Q(c.tRefText), Q(c.meanText), Q(c.tUutText), Q(c.errorText),
                             Q(c.expandedText), Q(c.limitText), Q(VerdictName(c.verdict))});
        }
        layout.Table(headings, cells);
    }

    // What the table cannot hold: the reasons for "Error", the notes, and
    // the ratio of limit to uncertainty of each point.
    QStringList ratios;
    for (const CalibrationCell& c : results.cells) {
        if (c.uut != u) continue;
        // Each message is labelled by set point, unit and phase name, so it can be matched to its
        // table row.
        const QString where = QStringLiteral("%1 %2 %3").arg(Q(c.setpointText), unit, Q(PhaseName(c.phase)));
        if (c.verdict == CellVerdict::Error) {
            layout.Text(QStringLiteral("Error at %1: %2").arg(where, Q(c.reason)), layout.font());
        }
        for (const std::string& note : c.notes)
            layout.Text(QStringLiteral("%1: %2").arg(where, Q(note)), layout.font());
        if (!c.ratioText.empty()) ratios << QStringLiteral("%1 %2").arg(where, Q(c.ratioText));
    }
    if (!ratios.isEmpty()) {
        layout.Text(QStringLiteral("Ratio L/U of limit to expanded uncertainty: ") + ratios.join(QStringLiteral("; ")),
                    layout.font());
    }

    // The plot is 55 % of the width high, but never more than half a page, so it always fits on
    // one page.
    const double height = std::min(layout.width() * 0.55, layout.pageHeight() * 0.5);
    layout.space(0.5);
    // The plot block captures content and layout by reference. It runs only inside Paint, which
    // PaintCertificate calls while both still exist.
    layout.add({height, [&content, &layout, u, height](QPainter& p, double y) {
                    p.setFont(layout.font());
                    DrawDeviationPlot(p, QRectF(layout.left(), y, layout.width(), height), content.run, content.results,
                                      u);
                }});

    for (const UutFit& f : content.fits) {
        if (f.uut != u) continue;
        layout.Heading(QStringLiteral("Fitted coefficients of %1 (%2)").arg(Q(spec.id), Q(KindName(f.request.kind))),
                       10.0);
        // A fit without a calibration is reported with its problem text, and nothing more is shown
        // for that fit.
        if (!f.result.calibration) {
            layout.Text(QStringLiteral("Cannot fit: %1").arg(Q(f.result.problem)), layout.font());
            continue;
        }
        // The fitted calibration is wrapped in a profile under the UUT's id so ProfileText can
        // print it; the section header line is then removed.
        const Profile profile{spec.id, RunCertificate(run.header), std::nullopt, *f.result.calibration};
        QString text = Q(ProfileText(profile, 10));
        text.remove(QStringLiteral("[[sensor]]\n"));
        const QString residuals = Q(ResidualLines(f.request, f.result));
        for (QString l : residuals.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // Residual lines lose a leading "# " and are appended after the coefficients.
            if (l.startsWith(QStringLiteral("# "))) l.remove(0, 2);
            text += l + QLatin1Char('\n');
        }
        // A monospace face keeps the columns of coefficients and residuals aligned.
        QFont mono(QStringLiteral("monospace"));
        mono.setPointSizeF(8.0);
        mono.setStyleStrategy(QFont::PreferNoShaping);
        layout.Text(text.trimmed(), mono);
    }
}

}  // namespace

void PaintCertificate(QPagedPaintDevice& device, const CertificateContent& content) {
    const Run& run = content.run;
    const RunHeader& h = run.header;
    QRect page;
    {
        // The page as the painter sees it, before anything is drawn.
        const QPageLayout pageLayout = device.pageLayout();
        // The paint rectangle at the device's logical dpi, moved to the origin because the
        // painter's coordinates start at that rectangle's top-left.
        page = pageLayout.paintRectPixels(device.logicalDpiX());
        page.moveTo(0, 0);
    }
    Layout layout(device, page);

    // The flow is built top to bottom in reading order; nothing is drawn until Paint at the end.
    QFont title = layout.bold();
    title.setPointSizeF(16.0);
    layout.Text(QStringLiteral("Calibration certificate"), title);
    if (!h.title.empty()) {
        QFont sub = layout.bold();
        sub.setPointSizeF(12.0);
        layout.Text(Q(h.title), sub);
    }
    layout.space(0.5);
    layout.Field(QStringLiteral("Laboratory"), Q(h.laboratory));
    layout.Field(QStringLiteral("Customer"), Q(h.customer));
    layout.Field(QStringLiteral("Date of calibration"), Q(h.date));
    layout.Field(QStringLiteral("Operator"), Q(h.operatorName));
    layout.Field(QStringLiteral("Ambient conditions"), Q(h.ambient));
    layout.Field(QStringLiteral("Procedure"), Q(h.procedure));
    layout.Field(QStringLiteral("Method"), QStringLiteral("comparison with a calibrated reference thermometer"));

    const ReferenceSpec& ref = run.reference;
    layout.Heading(QStringLiteral("Reference thermometer"), 11.0);
    layout.Field(QStringLiteral("Sensor"), SensorText(ref.sensor, content.profiles));
    QString certificate;
    // A built-in curve, or a sensor without a profile, gives no certificate and is shown as "none
    // given".
    if (const auto found = FindProfile(content.profiles, ref.sensor.name); found && !ref.sensor.builtIn) {
        certificate = Q(content.profiles[*found].certificate);
    }
    layout.Field(QStringLiteral("Its certificate"), certificate.isEmpty() ? QStringLiteral("none given") : certificate);
    layout.Field(QStringLiteral("Quantity read"), Q(ReadingKindName(ref.kind)));
    layout.Field(QStringLiteral("Calibration"),
                 QStringLiteral("U = %1 \u00B0C (k = %2)").arg(Figure(ref.U), Figure(ref.k)));
    layout.Field(QStringLiteral("Drift"), QStringLiteral("%1 \u00B0C (half-width)").arg(Figure(ref.drift)));
    layout.Field(QStringLiteral("Readout resolution"),
                 QStringLiteral("%1 %2").arg(Figure(ref.resolution), ReadingUnit(ref.kind)));

    layout.Heading(QStringLiteral("Source"), 11.0);
    layout.Field(QStringLiteral("Name"), run.source.name.empty() ? QStringLiteral("not named") : Q(run.source.name));
    layout.Field(QStringLiteral("Stability"),
                 QStringLiteral("%1 \u00B0C (half-width)").arg(Figure(run.source.stability)));
    layout.Field(QStringLiteral("Uniformity"),
                 QStringLiteral("%1 \u00B0C (half-width)").arg(Figure(run.source.uniformity)));

    layout.Heading(QStringLiteral("Units under test"), 11.0);
    for (const UutSpec& u : run.uuts) {
        QStringList parts;
        parts << QStringLiteral("sensor %1").arg(SensorText(u.sensor, content.profiles));
        parts << QStringLiteral("read in %1").arg(Q(ReadingKindName(u.kind)));
        if (u.span) {
            parts << QStringLiteral("span %1 to %2 \u00B0C").arg(Figure(u.span->first), Figure(u.span->second));
        }
        parts << QStringLiteral("resolution %1 %2").arg(Figure(u.resolution), ReadingUnit(u.kind));
        // The reference junction is listed only when either of its values is non-zero.
        if (u.refJunction != 0.0 || u.uRefJunction != 0.0) {
            parts << QStringLiteral("reference junction %1 \u00B0C (u = %2 \u00B0C)")
                         .arg(Figure(u.refJunction), Figure(u.uRefJunction));
        }
        // A named tolerance class takes precedence over a numeric limit; with neither, no limit is
        // listed.
        if (!u.className.empty()) {
            parts << QStringLiteral("limit: tolerance %1").arg(Q(u.className));
        } else if (u.limit) {
            parts << QStringLiteral("limit \u00B1%1 \u00B0C").arg(Figure(*u.limit));
        }
        if (const auto found = FindProfile(content.profiles, u.sensor.name);
            found && !u.sensor.builtIn && !content.profiles[*found].certificate.empty()) {
            parts << QStringLiteral("its certificate: %1").arg(Q(content.profiles[*found].certificate));
        }
        layout.Field(Q(u.id), parts.join(QStringLiteral("; ")));
    }

    layout.Heading(QStringLiteral("Uncertainty and decision rule"), 11.0);
    layout.Text(Statement(content.results.coverage), layout.font());
    layout.space(0.3);
    layout.Text(Rule(content.results.rule), layout.font());

    // Each UUT gets its own section, in the run's order, after all the general sections.
    for (std::size_t u = 0; u < run.uuts.size(); ++u) UutSection(layout, content, u);

    // Lines to sign, kept together.
    const double line = layout.line();
    layout.space(1.0);
    // Six lines in one block, so the two signature columns are never split across pages. The label
    // is on the first line, the signing line four lines down and the caption below it.
    layout.add({line * 6, [&layout, line](QPainter& p, double y) {
                    p.setFont(layout.font());
                    const double half = layout.width() / 2;
                    for (int i = 0; i < 2; ++i) {
                        const double x = layout.left() + half * i;
                        p.drawText(QRectF(x, y, half, line), Qt::AlignLeft | Qt::AlignVCenter,
                                   i == 0 ? QStringLiteral("Calibrated by") : QStringLiteral("Approved by"));
                        p.drawLine(QPointF(x, y + line * 4), QPointF(x + half * 0.85, y + line * 4));
                        p.drawText(QRectF(x, y + line * 4.2, half, line), Qt::AlignLeft | Qt::AlignVCenter,
                                   QStringLiteral("name, signature, date"));
                    }
                }});

    // The footer names the program version and, when set, the run title.
    QString footer = QStringLiteral("Quelvarin " QUELVARIN_VERSION);
    if (!h.title.empty()) footer += QStringLiteral(" \u2014 ") + Q(h.title);
    layout.Paint(footer);
}

std::string CertificatePdf(const CertificateContent& content, const QPageSize& paper) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer is scoped so that its destruction finishes the PDF into the buffer before
        // bytes is read.
        QPdfWriter pdf(&buffer);
        // 300 dpi and no page margins, so Layout's 18 mm margin, computed from this resolution, is
        // the only margin.
        pdf.setResolution(300);
        pdf.setPageSize(paper);
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setTitle(content.run.header.title.empty() ? QStringLiteral("Calibration certificate")
                                                      : Q(content.run.header.title));
        pdf.setCreator(QStringLiteral("Quelvarin"));
        PaintCertificate(pdf, content);
    }
    // The PDF is binary; the std::string holds its bytes with their exact length.
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

std::string CertificatePdf(const CertificateContent& content) {
    // A4 is used when no paper size is given.
    return CertificatePdf(content, QPageSize(QPageSize::A4));
}

void WriteCertificate(const std::string& path, const CertificateContent& content, const QPageSize& paper) {
    // The whole PDF is built in memory first, then handed to WriteUserFile in one piece.
    WriteUserFile(path, CertificatePdf(content, paper));
}

void WriteCertificate(const std::string& path, const CertificateContent& content) {
    WriteCertificate(path, content, QPageSize(QPageSize::A4));
}

namespace {

// Qt's notes on its own set-up (no XDG_RUNTIME_DIR, a font substituted) mean
// nothing to the command line's user: only its critical messages are said.
void CriticalOnly(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Debug, info and warning messages are dropped; critical and fatal ones go to stderr in the
    // local 8-bit encoding.
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

}  // namespace

OffscreenGui::OffscreenGui() {
    // An application that already exists is left in charge, and neither the handler nor argv_ is
    // touched.
    if (QCoreApplication::instance() != nullptr) return;
    qInstallMessageHandler(CriticalOnly);
    // Static storage keeps the arguments alive for the whole life of the QGuiApplication, which
    // holds on to argc and argv.
    static char name[] = "quelvarin-cli";
    static char option[] = "-platform";
    // The offscreen platform provides fonts and painting without a display.
    static char platform[] = "offscreen";
    argv_[0] = name;
    argv_[1] = option;
    argv_[2] = platform;
    app_ = std::make_unique<QGuiApplication>(argc_, argv_);
}

OffscreenGui::~OffscreenGui() {
    // The application is destroyed first, so messages during its teardown are still filtered.
    app_.reset();
    // argv_[0] is set only when this object created the application, so only then is Qt's default
    // handler restored.
    if (argv_[0] != nullptr) qInstallMessageHandler(nullptr);
}

}  // namespace quelvarin
