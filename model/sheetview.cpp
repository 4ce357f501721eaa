/*
 * Keeps the rows of the shown sheet with its size, scale and zoom, and answers which row a point
 * hits, which row matches a text and where the mark is drawn. ShowSheet comes before SetSprites,
 * because it clears the rows. m_hitRects runs parallel to m_sprites, so a hit's position is the
 * row number. While the zoom is at fit, m_scale drives the geometry, otherwise m_zoom does.
 * Zooming, panning and revealing pass through Moved, which keeps the mark in step.
 */
#include "model/sheetview.h"

#include <new>
#include <utility>

#include "framework/core/utf8.h"
#include "model/viewtexts.h"

void SheetView::Clear()
{
    m_width = 0;
    m_height = 0;
    m_scale = 0;
    m_zoom.Reset(0, 0);
    ClearRows();
}

void SheetView::ClearRows() noexcept
{
    // Swapped out, so that their memory goes too.
    std::vector<Sprite>().swap(m_sprites);
    std::vector<FrameTag>().swap(m_frameTags);
    std::vector<Sequence>().swap(m_sequences);
    // Left set, the flag would make Sequences() return the emptied list as a finished result.
    m_sequencesFound = false;
    std::vector<HitRect>().swap(m_hitRects);
    ClearMark();
}

void SheetView::ShowSheet(float width, float height)
{
    Clear();
    m_width = width;
    m_height = height;
    m_scale = ComputeScale(width, height);
    m_zoom.Reset(width, height);
}

// The hit rectangles are built before any member changes, so a failed allocation there leaves the
// old rows intact. The mark is not touched here: ShowSheet clears it and MarkRow sets it.
void SheetView::SetSprites(Descriptor descriptor)
{
    std::vector<Sprite>& sprites = descriptor.sprites;
    sprites.resize(descriptor.SpriteCount());
    std::vector<HitRect> rects;
    rects.reserve(sprites.size());
    for (const Sprite& sprite : sprites) rects.push_back(HitRectOf(sprite));
    m_sprites = std::move(sprites);
    m_hitRects = std::move(rects);
    m_frameTags = std::move(descriptor.frameTags);
    m_sequences.clear();
    m_sequencesFound = false;
}

// Searched on first use and kept until the rows change. A separate flag is needed because an empty
// list is a valid result; it is set last, so a search that throws is tried again.
const std::vector<Sequence>& SheetView::Sequences() const
{
    if (!m_sequencesFound) {
        m_sequences = FindSequences(m_sprites, m_sprites.size(), m_frameTags);
        m_sequencesFound = true;
    }
    return m_sequences;
}

int SheetView::SequenceOfRow(int row) const
{
    if (row < 0 || row >= RowCount()) return -1;
    try {
        return SequenceOf(Sequences(), size_t(row));
    } catch (const std::bad_alloc&) {
        // Out of memory looks like a row without a sequence; the next call searches again.
        return -1;
    }
}

CString SheetView::InfoLine(const CString& text) const
{
    const float scale = m_zoom.IsFit() ? m_scale : float(m_zoom.Scale());
    return text.IsEmpty() ? DimensionLine(m_width, m_height, scale) : text;
}

CString SheetView::Cell(int row, int column) const
{
    return FromUtf8(CellText(row, SpriteAt(row), column));
}

namespace {

char AsciiLower(char c)
{
    // Only ASCII letters are folded. Bytes of other UTF-8 characters pass unchanged, so "É" and
    // "é" do not match.
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool BeginsWith(const std::string& text, const std::string& start)
{
    if (start.size() > text.size()) return false;
    for (size_t i = 0; i < start.size(); ++i)
        if (AsciiLower(text[i]) != AsciiLower(start[i])) return false;
    return true;
}

}  // namespace

int SheetView::FindRow(const CString& text, int start, bool whole, bool wrap) const
{
    const std::string wanted = EncodeUtf8(text);
    const int count = RowCount();
    if (wanted.empty() || count == 0) return -1;
    // The start row itself is tested first. With 5 rows and a start of 3, wrapping visits 3, 4, 0,
    // 1, 2, and without it only 3 and 4.
    if (start < 0 || start >= count) start = 0;
    const int steps = wrap ? count : count - start;
    for (int step = 0; step < steps; ++step) {
        const int row = (start + step) % count;
        const std::string cell = CellText(row, m_sprites[size_t(row)], 0);
        // A match at the start with equal length is a match of the whole cell, apart from ASCII
        // case.
        if (BeginsWith(cell, wanted) && (!whole || cell.size() == wanted.size())) return row;
    }
    return -1;
}

int SheetView::RowAt(int clientX, int clientY) const
{
    if (m_hitRects.empty()) return -1;
    // When zoomed, a point outside the area could still convert to a pixel of the sheet, so it is
    // refused first.
    if (!m_zoom.IsFit() && !SheetZoom::InArea(clientX, clientY)) return -1;
    // Either way the point is in sheet pixels, so the hit rectangles need no update on zoom. They
    // include their right and bottom ends: of two sprites 10 wide at x 0 and 10, both hold x 10,
    // and the later row is taken.
    const SheetPoint pt =
        m_zoom.IsFit() ? ClientToSheet(clientX, clientY, m_scale) : m_zoom.ClientToSheetPixel(clientX, clientY);
    // The last sprite listed wins: scan from the end and stop at the first hit.
    for (size_t i = m_hitRects.size(); i-- > 0;)
        if (m_hitRects[i].Holds(pt)) return int(i);
    return -1;
}

// A row out of range leaves the previous mark in place.
bool SheetView::MarkRow(int row)
{
    if (row < 0 || row >= RowCount()) return false;
    m_markedRow = row;
    Remark();
    return true;
}

// Computed afresh from the sprite's own values, so rounding does not build up over many zoom
// steps.
void SheetView::Remark()
{
    if (m_markedRow < 0 || m_markedRow >= RowCount()) return;
    const Sprite& sprite = SpriteAt(m_markedRow);
    m_mark = m_zoom.IsFit() ? MarkOf(sprite, m_scale) : m_zoom.MarkOf(sprite);
}

// The zoom has already changed by the time this runs, since the argument is evaluated first.
bool SheetView::Moved(bool changed)
{
    if (changed) Remark();
    return changed;
}

bool SheetView::ZoomStep(bool in, int clientX, int clientY)
{
    return Moved(m_zoom.Step(in, clientX, clientY));
}

bool SheetView::ZoomStepAtCentre(bool in)
{
    return Moved(m_zoom.StepAtCentre(in));
}

bool SheetView::ZoomTo(double scale, int clientX, int clientY)
{
    return Moved(m_zoom.ZoomTo(scale, clientX, clientY));
}

bool SheetView::ZoomToFit()
{
    return Moved(m_zoom.ToFit());
}

bool SheetView::Pan(double dx, double dy)
{
    return Moved(m_zoom.PanBy(dx, dy));
}

// ShowSheet resets m_zoom, so a caller that wants the old zoom back must copy it before that call.
bool SheetView::KeepZoom(const SheetZoom& before)
{
    return Moved(m_zoom.Keep(before));
}

bool SheetView::RevealRow(int row)
{
    if (m_zoom.IsFit() || row < 0 || row >= RowCount()) return false;
    const Sprite& sprite = SpriteAt(row);
    if (m_zoom.ShowsWhole(sprite)) return false;
    // Uses the size on the sheet, with the sides swapped for a rotated sprite. Dividing by 2.0
    // keeps half pixels: x 10 and width 5 give 12.5.
    return Moved(m_zoom.CentreOn(double(sprite.x) + sprite.SheetWidth() / 2.0,
                                 double(sprite.y) + sprite.SheetHeight() / 2.0));
}
