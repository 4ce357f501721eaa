#pragma once
// SheetView: what the main window shows, without the window. It holds the shown
// sheet's size and display scale, the sprites listed as rows, and the marked
// rectangle, and answers the window's questions: the text of a cell, the sprite
// under a client point, the mark of a row, the info line. Portable.
//
// The empty view (nothing shown) has size 0 x 0 and scale 0: no point hits anything.
//
// A show gives the fit view; the user may then zoom and pan (SheetZoom): hover,
// click, mark and the info line follow the view shown.

#include <string>
#include <vector>

#include "framework/core/cstring.h"
#include "model/sequences.h"
#include "model/sheetgeometry.h"
#include "model/sheetzoom.h"
#include "model/spritefind.h"
#include "record/sprite.h"

class SheetView {
public:
    // Back to the empty view: no sheet, no rows, no mark.
    void Clear();

    // A sheet of width x height pixels is shown (0 x 0 when it could not be
    // loaded): the scale follows from its size; rows and mark are emptied.
    void ShowSheet(float width, float height);
    // The descriptor's sprites become the rows, its pseudo-record left out; the
    // animations it states are kept for the sequences.
    void SetSprites(Descriptor descriptor);
    // No rows and no mark; the sheet stays. Needs no memory, so it cannot fail.
    void ClearRows() noexcept;

    float Width() const { return m_width; }
    float Height() const { return m_height; }
    // The fit scale that "显示图像" computes.
    float Scale() const { return m_scale; }
    // The sheet's drawn size in client pixels.
    int DrawnWidth() const { return DrawnExtent(m_width, m_scale); }
    int DrawnHeight() const { return DrawnExtent(m_height, m_scale); }

    // How the sheet lies in the area now; the fit view after a show.
    const SheetZoom& Zoom() const { return m_zoom; }
    bool IsFit() const { return m_zoom.IsFit(); }
    // Zoom steps and pans (SheetZoom); each keeps the mark on its sprite. False when
    // the view stayed as it was.
    bool ZoomStep(bool in, int clientX, int clientY);
    bool ZoomStepAtCentre(bool in);
    bool ZoomTo(double scale, int clientX, int clientY);
    bool ZoomToFit();
    bool Pan(double dx, double dy);
    // The view of the same sheet before it was shown again: kept when the size is
    // the same (see SheetZoom::Keep).
    bool KeepZoom(const SheetZoom& before);
    // In a zoomed view, centres the sprite of `row` when the area does not show it
    // whole. False when the view stayed as it was.
    bool RevealRow(int row);

    // The info line for `text`: the dimension line (with the scale shown now) when
    // it is empty, else the text.
    CString InfoLine(const CString& text) const;

    int RowCount() const { return int(m_sprites.size()); }
    const Sprite& SpriteAt(int row) const { return m_sprites[size_t(row)]; }
    const std::vector<Sprite>& Sprites() const { return m_sprites; }
    // The sequences among the rows (model/sequences.h), found when first asked for.
    const std::vector<Sequence>& Sequences() const;
    // The first sequence that row's sprite plays in; -1 when none does (or memory
    // ran out finding them).
    int SequenceOfRow(int row) const;
    // The text of a list cell, as the list shows it.
    CString Cell(int row, int column) const;
    // The row the list moves to as the user types `text`: the first row from
    // `start` on whose first column begins with it (ASCII letters in either case),
    // or, when `whole`, equals it; after the last row the search goes on from the
    // first when `wrap`. -1 when no row matches or the text is empty.
    int FindRow(const CString& text, int start, bool whole, bool wrap) const;

    // The next (previous) row whose sprite's name holds `text` (UTF-8), from row
    // `from` on (FindSprite).
    FindResult Find(const std::string& text, int from, bool down, bool matchCase) const
    {
        return FindSprite(m_sprites, RowCount(), text, from, down, matchCase);
    }

    // The row of the sprite under client point (x, y): of several, the one listed
    // last; -1 when no sprite is there. A zoomed view hits nothing outside the area.
    int RowAt(int clientX, int clientY) const;

    // Outlines the sprite of `row`; a row out of range changes nothing (false).
    bool MarkRow(int row);
    void ClearMark()
    {
        m_mark = MarkRect{0, 0, 0, 0};
        m_markedRow = -1;
    }
    // The marked rectangle in client pixels; 0, 0, 0, 0 when nothing is marked.
    const MarkRect& Mark() const { return m_mark; }
    // The row whose sprite is marked; -1 when nothing is marked.
    int MarkedRow() const { return m_markedRow; }

private:
    float m_width = 0;
    float m_height = 0;
    float m_scale = 0;
    std::vector<Sprite> m_sprites;
    std::vector<FrameTag> m_frameTags;
    mutable std::vector<Sequence> m_sequences;
    mutable bool m_sequencesFound = false;
    // The sprites' rectangles as the hit test reads them, row by row: a pointer
    // move scans these few bytes a sprite rather than whole records.
    std::vector<HitRect> m_hitRects;
    MarkRect m_mark{0, 0, 0, 0};
    int m_markedRow = -1;
    SheetZoom m_zoom;

    // The mark's rectangle again for the view shown now.
    void Remark();
    // After a change of the view: the mark follows; passes `changed` on.
    bool Moved(bool changed);
};
