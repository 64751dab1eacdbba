// The reference-table window as a model, free of any toolkit: which table it
// shows, how it follows the main window, what it says about "Error" figures
// and what its save dialogs offer. The window itself only shows this.
#pragma once

#include <string>
#include <string_view>

#include "window/reference_table.h"

namespace quelvarin {

class ReferenceTableWindow {
public:
    // Opens on `request.sensor` over its whole range, in the request's units
    // and reference junction.
    explicit ReferenceTableWindow(const TableRequest& request);

    const TableRequest& request() const { return request_; }
    const PrintedTable& table() const { return table_; }
    // The sensor's whole degrees in the table's unit: the limits of From and To.
    DegreeRange range() const { return WholeDegrees(request_.sensor, request_.units.temperature); }

    // Follows the main window's temperature unit, EMF unit and reference
    // junction. The degrees shown stay those shown, in the new unit the whole
    // degrees that cover them. True when the table changed.
    bool Follow(const Units& units, double junctionCelsius);
    // Another sensor, over its whole range. True when the table changed.
    bool ChooseSensor(SensorType sensor);
    // The degrees shown, in either order, kept within the range.
    void ChooseDegrees(int from, int to);

    // Why figures of the table read "Error", for a line above the grid; ""
    // when none does.
    const std::string& problem() const { return problem_; }
    // What Save and Print ask before writing a table with "Error" in it; ""
    // when the table has none.
    std::string ErrorWarning(std::string_view action) const;

    // The file name a save dialog offers: "type-K-table.csv".
    std::string SuggestedFileName(std::string_view extension) const;

private:
    void Rebuild();

    TableRequest request_;
    PrintedTable table_;
    std::string problem_;
};

// `path` with ".extension" added when its file name has no extension.
std::string WithExtension(std::string path, std::string_view extension);

// Where a window of `width` x `height` opens beside `main` on `screen`: to
// its right where there is room, else to its left, else on the roomier side
// as far from it as the screen allows; level with it, kept on the screen.
struct ScreenBox {
    int x;
    int y;
    int width;
    int height;
};
ScreenBox PlaceBeside(const ScreenBox& screen, const ScreenBox& main, int width, int height);

}  // namespace quelvarin
