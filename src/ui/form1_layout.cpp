#include "ui/form1_layout.h"

namespace rq517::layout {

QRect tabButton(int tab)
{
    return QRect(60 + 1980 * tab, 60, 1950, 330);
}

int musicRowIndex(std::string_view row)
{
    for (size_t i = 0; i < MusicRows.size(); ++i)
        if (MusicRows[i] == row)
            return int(i);
    return -1;
}

namespace {

// Label and control columns of the frames with a caption column.
QRect labelAt(int left, int top, int width)
{
    return QRect(left, top, width, RowHeight);
}

struct Column {
    std::string_view caption;
    int left;
    int width;
};
// The alert check boxes of a music row, left to right.
constexpr Column AlertColumns[] = {
    {"Vibrate", 1590, 1110},
    {"Beep", 2730, 870},
    {"Flash", 3630, 960},
    {"Vibrate Then Beep", 4620, 2250},
    {"Tone Of Fun. Bit", 6900, 2100},
};

Placement musicPlacement(const BoundField& f)
{
    const int r = musicRowIndex(f.row);
    if (f.kind == FieldKind::ItemData)
        return {QRect(2760, musicRowSecondLine(r), 1680, RowHeight),
                labelAt(1590, musicRowSecondLine(r), 1140)};
    for (const Column& c : AlertColumns)
        if (c.caption == f.caption)
            return {QRect(c.left, musicRowTop(r), c.width, RowHeight), {}};
    return {};
}

} // namespace

Placement boundPlacement(const BoundField& f)
{
    const std::string_view name = f.objectName;
    if (f.frame == "Music and Tone")
        return musicPlacement(f);
    if (name.starts_with("chkCtl_1") && name.size() == 9) // chkCtl_10 .. chkCtl_13
        return {QRect(3840, rowTop(name[8] - '0'), 2550, RowHeight), {}};
    if (name == "cboCtl_8") // Frequency, fourth row
        return {QRect(2730, rowTop(3), 1800, RowHeight), labelAt(150, rowTop(3), 2550)};
    if (name == "cboCtl_1") // Alerts, second row
        return {QRect(2580, rowTop(1), 1770, RowHeight), labelAt(120, rowTop(1), 2400)};
    if (name == "cboCtl_6") // Status
        return {QRect(2640, 2100, 1770, RowHeight), labelAt(120, 2100, 2490)};
    if (name == "cboCtl_7")
        return {QRect(2640, 2490, 1770, RowHeight), labelAt(120, 2490, 2490)};
    if (name == "chkCtl_5")
        return {QRect(120, 2835, 4350, RowHeight), {}};
    if (name == "chkCtl_4") // Otehrs
        return {QRect(150, rowTop(0), 4200, RowHeight), {}};
    if (name == "chkCtl_6") // Phrase, first cell
        return {QRect(120, rowTop(0), 2850, RowHeight), {}};
    return {};
}

} // namespace rq517::layout
