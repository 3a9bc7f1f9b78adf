#pragma once

class QHeaderView;
class QWidget;

namespace ui {

// Widens the sections of a list's or grid's column header that are narrower than their caption (in the
// header's font, with the style's margins and the sort mark's room) or than what the rows shown hold (up
// to 30 characters); a section is never made narrower, so a width the user chose stays. Sections that
// stretch over the room left, or that size to their contents, are left to the header.
void fitHeaderSections(QHeaderView *header);

// Keeps the column headers of `window`'s lists and grids whole: fitted when the window shows and again
// whenever a header's captions change or its list is filled anew.
void keepHeadersWhole(QWidget *window);

} // namespace ui
