/*
 * Reads a JSON sprite sheet that has a "file" string and a "frames" object keyed by sprite name.
 * The parser reports keys, values and brackets to EgretEvents, which keeps a stack of roles to
 * know which container it is in and builds one sprite at a time from a frame's opening to its
 * closing. ReadEgretSheet then judges by what was seen whether the input is this format, is
 * refused, or yields a descriptor with one page.
 */
#include "formats/egretsheet.h"

#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/jsonsax.h"

namespace {

// The handlers return true to go on and false to stop the parse. They are private; the friend
// declaration lets the base class call them.
class EgretEvents : public jsonsax::SaxEvents<EgretEvents> {
public:
    EgretEvents() { m_stack.reserve(jsonsax::kMaxDepth); }

    // Also meaningful after a parse that broke off, since the flags are set as the parts are met.
    // "file" and "frames" may come in either order.
    bool LooksEgret() const { return m_hasFile && m_hasFrames && !m_notEgret; }
    std::string& File() { return m_file; }
    std::vector<Sprite>& Sprites() { return m_sprites; }

private:
    friend class jsonsax::SaxEvents<EgretEvents>;

    // What an open container is to this reader. Everything below a Skip container is Skip as well,
    // so its contents have no effect.
    enum class Role : unsigned char { Skip, Root, Frames, Frame };
    enum class Key : unsigned char { Other, File, Frames, X, Y, W, H, OffX, OffY, SourceW, SourceH };

    static Key KeyOf(std::string_view k)
    {
        if (k.size() == 1) {
            switch (k[0]) {
                case 'x':
                    return Key::X;
                case 'y':
                    return Key::Y;
                case 'w':
                    return Key::W;
                case 'h':
                    return Key::H;
                default:
                    return Key::Other;
            }
        }
        return k == "file"      ? Key::File
               : k == "frames"  ? Key::Frames
               : k == "offX"    ? Key::OffX
               : k == "offY"    ? Key::OffY
               : k == "sourceW" ? Key::SourceW
               : k == "sourceH" ? Key::SourceH
                                : Key::Other;
    }

    // An empty stack counts as Skip, so a bare value at the top level is ignored.
    Role Top() const { return m_stack.empty() ? Role::Skip : m_stack.back(); }

    // Stops the parse: what was seen can be no Egret2D sheet.
    bool NotEgret()
    {
        m_notEgret = true;
        return false;
    }

    bool OnKey(std::string_view k)
    {
        // Directly inside "frames" a key is a sprite's name, so a sprite called "x" is not
        // mistaken for the coordinate. A name that does not fit stops the parse.
        if (Top() == Role::Frames) {
            if (!NameFits(k.size())) return false;
            m_name.assign(k.data(), k.size());
        } else {
            m_key = KeyOf(k);
        }
        return true;
    }

    bool OnString(std::string_view v)
    {
        if (Top() == Role::Root && m_key == Key::File) {
            m_file.assign(v.data(), v.size());
            m_hasFile = true;
        }
        return true;
    }

    bool OnNumber(int v)
    {
        // Numbers matter only inside a frame; m_key may hold "x" elsewhere too.
        if (Top() != Role::Frame) return true;
        switch (m_key) {
            case Key::X:
                m_sprite.x = v;
                break;
            case Key::Y:
                m_sprite.y = v;
                break;
            case Key::W:
                m_sprite.w = v;
                break;
            case Key::H:
                m_sprite.h = v;
                break;
            // Any one of the four trim keys marks the sprite as trimmed, even when its value is 0.
            case Key::OffX:
                m_offX = v;
                m_trimmed = true;
                break;
            case Key::OffY:
                m_offY = v;
                m_trimmed = true;
                break;
            case Key::SourceW:
                m_sourceW = v;
                m_hasSourceW = m_trimmed = true;
                break;
            case Key::SourceH:
                m_sourceH = v;
                m_hasSourceH = m_trimmed = true;
                break;
            default:
                break;
        }
        return true;
    }

    bool OnOpen(bool object)
    {
        // Starts as Skip, and just three cases change it: the outermost object, the "frames"
        // object in it, and an object in that.
        Role role = Role::Skip;
        if (m_stack.empty()) {
            role = object ? Role::Root : Role::Skip;
        } else {
            switch (m_stack.back()) {
                case Role::Root:
                    if (m_key == Key::Frames) {
                        // Egret's frames are an object; a list of frames is the array
                        // family's, and the rest of the document need not be read.
                        if (!object) return NotEgret();
                        m_hasFrames = true;
                        role = Role::Frames;
                    }
                    break;
                case Role::Frames:
                    if (object) {
                        // Everything about the previous frame is cleared here, or a frame without
                        // trim keys would inherit the last one's trim. The name came from the
                        // OnKey call just before.
                        m_sprite = Sprite();
                        m_sprite.name = std::move(m_name);
                        m_offX = m_offY = m_sourceW = m_sourceH = 0;
                        m_trimmed = m_hasSourceW = m_hasSourceH = false;
                        role = Role::Frame;
                    }
                    break;
                case Role::Frame:
                    return NotEgret();  // a frame is flat: this is some other JSON
                default:
                    break;
            }
        }
        // Skipped containers are pushed too, so that each OnClose pops the entry of its own
        // container.
        m_stack.push_back(role);
        return true;
    }

    bool OnClose()
    {
        const Role role = Top();
        if (!m_stack.empty()) m_stack.pop_back();
        if (role == Role::Frame) {
            // Decided at the close because a frame's keys may come in any order. A source side
            // that was not given falls back to the piece's own: w 30, h 20, offX 2 and sourceW 40
            // give a 40 x 20 source with the piece at (2, 0).
            if (m_trimmed)
                m_sprite.trim = SpriteTrim{m_hasSourceW ? m_sourceW : m_sprite.w,
                                           m_hasSourceH ? m_sourceH : m_sprite.h, m_offX, m_offY};
            m_sprites.push_back(std::move(m_sprite));
            m_sprite = Sprite();
        }
        return true;
    }

    std::vector<Role> m_stack;
    Key m_key = Key::Other;
    std::string m_name;
    Sprite m_sprite;
    int m_offX = 0, m_offY = 0, m_sourceW = 0, m_sourceH = 0;
    bool m_trimmed = false, m_hasSourceW = false, m_hasSourceH = false;
    bool m_hasFile = false, m_hasFrames = false, m_notEgret = false;
    std::string m_file;
    std::vector<Sprite> m_sprites;
};

FormatRead Outcome(FormatRead::Status status, std::string reason = std::string())
{
    FormatRead out;
    out.status = status;
    out.reason = std::move(reason);
    out.descriptor.reader = DescriptorReader::Egret2D;
    return out;
}

}  // namespace

FormatRead ReadEgretSheet(const char* bytes, size_t size)
{
    if (bytes == nullptr || size == 0) return Outcome(FormatRead::NotThisFormat);
    if (size > jsonsax::kMaxInput)
        return Outcome(FormatRead::Refused, "the sheet is " + std::to_string(size) + " bytes long; at most " +
                                                std::to_string(jsonsax::kMaxInput) + " are read");
    try {
        EgretEvents events;
        const bool ok = jsonsax::json::sax_parse(bytes, bytes + size, &events);
        // Asked before ok: broken input that never showed both parts is another format, while a
        // sheet that breaks off after both were seen is refused with a reason.
        if (!events.LooksEgret()) return Outcome(FormatRead::NotThisFormat);
        if (!ok) return Outcome(FormatRead::Refused, events.Error().empty() ? "not JSON" : events.Error());
        FormatRead out = Outcome(FormatRead::Read);
        // Moved out of events, which is not used again after the sprites and the file name are
        // taken.
        out.descriptor.sprites = std::move(events.Sprites());
        out.descriptor.pages.push_back(DescriptorPage{std::move(events.File()), 0, 0});
        out.descriptor.statesRotation = false;
        out.descriptor.statesSourceSize = true;
        return out;
    } catch (const std::bad_alloc&) {
        return Outcome(FormatRead::Refused, "not enough memory to read the sheet");
    } catch (const std::exception&) {
        return Outcome(FormatRead::NotThisFormat);
    }
}
