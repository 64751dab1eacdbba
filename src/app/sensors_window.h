// The Calibrated Sensors window: the profiles of a sensors file in a list, a
// form that edits one with the reason beside each field that is wrong,
// saving, a conversion with the profile shown and its reference table.
// Everything it decides is SensorsEditor's; this only binds it to widgets.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <QDialog>
#include <QPointer>

#include "window/sensors_editor.h"

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QVBoxLayout;

namespace quelvarin {

// A profile's reference table, in rows of ten degrees.
class ProfileTableWindow : public QDialog {
    Q_OBJECT

public:
    ProfileTableWindow(QWidget* parent, const PrintedTable& table, const QString& name);
    // Shows `table` in place of the one shown (the main window's unit changed).
    void ShowTable(const PrintedTable& table);
    // Copies the selected cells as lines of tab-separated text.
    void CopySelection();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* heading_;
    QTableWidget* grid_;
};

class SensorsWindow : public QDialog {
    Q_OBJECT

public:
    // Opens the sensors file at `path`; a missing file is no profiles yet
    // when `missingIsEmpty` (the default file). `units` gives the main
    // window's units and reference junction each time they are needed.
    SensorsWindow(QWidget* parent, const QString& path, bool missingIsEmpty, std::function<ConversionUnits()> units);

    const SensorsEditor& editor() const { return editor_; }
    // Starts adding `profile` as a new one, as the fitting dialog gives it;
    // false while the file could not be read or an edit is open.
    bool AddProfile(const Profile& profile);
    ProfileTableWindow* tableWindow() const { return table_; }

    // Asks before edits that are not saved are lost.
    void reject() override;
    // Asks before edits that are not saved are lost; true to go on.
    bool MayDiscard();
    // Closes without asking (the question was answered already).
    void CloseDiscarding();
    // The main window's units or reference junction changed (or may have):
    // the conversion and an open table follow them.
    void FollowMainWindow();

protected:
    void changeEvent(QEvent* event) override;

private:
    // Every field's widgets, by kind (common fields under no kind).
    struct Page {
        std::map<FieldId, QLineEdit*> edits;
        std::map<FieldId, QComboBox*> combos;
        // Each label shows the problems of its places (see ProblemPlace).
        std::vector<std::pair<QLabel*, std::vector<FieldId>>> problems;
    };

    void FitFromPoints();
    QWidget* BuildList();
    QWidget* BuildForm();
    QWidget* BuildConversion();
    QWidget* BuildCvdPage();
    QWidget* BuildIts90Page();
    QWidget* BuildThermocouplePage();
    QWidget* BuildNamedCurvePage();
    QWidget* BuildThreeFieldPage(CurveKind kind, const char* prefix,
                                 const std::array<std::pair<const char*, const char*>, 3>& fields);
    void RebuildSubranges();
    QLineEdit* FieldEdit(QWidget* parent, Page& page, const FieldId& field, const QString& objectName,
                         const QString& accessible);
    QLabel* ProblemLabel(QWidget* parent, Page& page, const FieldId& place, const QString& objectName,
                         const QString& accessible);

    void Refresh();
    void RefreshList();
    void RefreshForm();
    void RefreshConversion();
    void Convert();
    LeadWiresEntry LeadWiresShown() const;
    void Edited(const FieldId& field, const QString& text);
    void KindChosen();
    void SaveFile();
    void ReloadFile();
    void ShowTable();
    void ShowCount();
    void OrderSubrangeTabs();

    SensorsEditor editor_;
    std::function<ConversionUnits()> units_;
    std::map<int, Page> pages_;  // by CurveKind; -1: the fields every kind has
    int builtSubranges_ = -1;

    QLabel* file_ = nullptr;
    QListWidget* list_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* duplicate_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* fit_ = nullptr;
    QGroupBox* form_ = nullptr;
    QComboBox* kind_ = nullptr;
    QStackedWidget* kindPages_ = nullptr;
    QWidget* subrangeRows_ = nullptr;
    QVBoxLayout* subrangeLayout_ = nullptr;
    QPushButton* addSubrange_ = nullptr;
    QLabel* rangeUnit_ = nullptr;
    QPushButton* apply_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QComboBox* direction_ = nullptr;
    QLineEdit* entry_ = nullptr;
    QLabel* entryUnit_ = nullptr;
    QLineEdit* converted_ = nullptr;
    QLabel* convertedUnit_ = nullptr;
    QLabel* reason_ = nullptr;
    QLabel* junction_ = nullptr;
    QComboBox* wires_ = nullptr;
    QLineEdit* leadR1_ = nullptr;
    QLineEdit* leadR2_ = nullptr;
    QLabel* leads_ = nullptr;
    QPushButton* convert_ = nullptr;
    QPushButton* tableButton_ = nullptr;
    QListWidget* fileProblems_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* reload_ = nullptr;
    QPushButton* save_ = nullptr;
    QPointer<ProfileTableWindow> table_;
    bool discarding_ = false;
    std::optional<Profile> tableProfile_;  // the profile the open table shows
};

}  // namespace quelvarin
