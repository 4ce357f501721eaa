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
    ClearRows();
}

void SheetView::ClearRows() noexcept
{
    // Swapped out, so that their memory goes too.
    std::vector<Sprite>().swap(m_sprites);
    std::vector<FrameTag>().swap(m_frameTags);
    std::vector<Sequence>().swap(m_sequences);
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
}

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
        return -1;
    }
}

CString SheetView::InfoLine(const CString& text) const
{
    return text.IsEmpty() ? DimensionLine(m_width, m_height, m_scale) : text;
}

CString SheetView::Cell(int row, int column) const
{
    return FromUtf8(CellText(row, SpriteAt(row), column));
}

namespace {

char AsciiLower(char c)
{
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
    if (start < 0 || start >= count) start = 0;
    const int steps = wrap ? count : count - start;
    for (int step = 0; step < steps; ++step) {
        const int row = (start + step) % count;
        const std::string cell = CellText(row, m_sprites[size_t(row)], 0);
        if (BeginsWith(cell, wanted) && (!whole || cell.size() == wanted.size())) return row;
    }
    return -1;
}

int SheetView::RowAt(int clientX, int clientY) const
{
    if (m_hitRects.empty()) return -1;
    const SheetPoint pt = ClientToSheet(clientX, clientY, m_scale);
    // The last sprite listed wins: scan from the end and stop at the first hit.
    for (size_t i = m_hitRects.size(); i-- > 0;)
        if (m_hitRects[i].Holds(pt)) return int(i);
    return -1;
}

bool SheetView::MarkRow(int row)
{
    if (row < 0 || row >= RowCount()) return false;
    m_mark = MarkOf(SpriteAt(row), m_scale);
    m_markedRow = row;
    return true;
}
