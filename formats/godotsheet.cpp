/*
 * Reads a Godot sheet from JSON parser events, without building a tree. GodotEvents keeps one role
 * per open container: the parent's role and the latest key decide what a new container is, and the
 * innermost role and that key decide where a string or number goes. A sprite is filled in field by
 * field and joins the descriptor when its object closes. ReadGodotSheet drives the parse, then
 * turns the recognition flag and the parser's verdict into one of three outcomes.
 */
#include "formats/godotsheet.h"

#include <climits>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/jsonsax.h"

namespace {

// Adds in 64 bits and saturates, since both operands come from the document and an int sum could
// overflow: INT_MAX + 1 gives INT_MAX.
int Sum(int a, int b)
{
    const long long s = (long long)a + b;
    return s > INT_MAX ? INT_MAX : s < INT_MIN ? INT_MIN : int(s);
}

class GodotEvents : public jsonsax::SaxEvents<GodotEvents> {
public:
    // Room for the deepest nesting is taken once, so pushing roles up to that depth never
    // reallocates.
    GodotEvents() { m_stack.reserve(jsonsax::kMaxDepth); }

    bool IsGodot() const { return m_isGodot; }
    Descriptor& Result() { return m_descriptor; }

private:
    // Lets the base class call the private On... handlers.
    friend class jsonsax::SaxEvents<GodotEvents>;

    enum class Role : unsigned char { Skip, Root, Textures, Texture, TextureSize, Sprites, Sprite, Region, Margin };
    enum class Key : unsigned char {
        Other, Textures, Image, Size, Sprites, Filename, Region, Margin, Frames, X, Y, W, H
    };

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
        return k == "textures"   ? Key::Textures
               : k == "image"    ? Key::Image
               : k == "size"     ? Key::Size
               : k == "sprites"  ? Key::Sprites
               : k == "filename" ? Key::Filename
               : k == "region"   ? Key::Region
               : k == "margin"   ? Key::Margin
               : k == "frames"   ? Key::Frames
                                 : Key::Other;
    }

    // Skip stands in for an empty stack, so a bare value at the top level matches no role and is
    // ignored.
    Role Top() const { return m_stack.empty() ? Role::Skip : m_stack.back(); }

    bool OnKey(std::string_view k)
    {
        m_key = KeyOf(k);
        // "frames" beside the textures or in one is the frames family's (hash, array,
        // multi-texture): no Godot sheet, and the rest of the document need not be read.
        if (m_key == Key::Frames && !m_isGodot && (Top() == Role::Root || Top() == Role::Texture)) return false;
        return true;
    }

    bool OnString(std::string_view v)
    {
        if (Top() == Role::Texture && m_key == Key::Image) {
            m_descriptor.pages.back().image.assign(v.data(), v.size());
        } else if (Top() == Role::Sprite && m_key == Key::Filename) {
            // Returning false ends the parse. A sprite is reached only through a "sprites" array,
            // so the sheet is already recognised and the outcome is Refused.
            if (!NameFits(v.size())) return false;
            m_sprite.name.assign(v.data(), v.size());
        }
        return true;
    }

    static void Rect(Key key, int v, int& x, int& y, int& w, int& h)
    {
        switch (key) {
            case Key::X:
                x = v;
                break;
            case Key::Y:
                y = v;
                break;
            case Key::W:
                w = v;
                break;
            case Key::H:
                h = v;
                break;
            default:
                break;
        }
    }

    bool OnNumber(int v)
    {
        switch (Top()) {
            case Role::TextureSize: {
                // A page has no position, so an x or y inside "size" is written here and dropped.
                int unused = 0;
                DescriptorPage& page = m_descriptor.pages.back();
                Rect(m_key, v, unused, unused, page.w, page.h);
                break;
            }
            case Role::Region:
                Rect(m_key, v, m_sprite.x, m_sprite.y, m_sprite.w, m_sprite.h);
                break;
            case Role::Margin:
                Rect(m_key, v, m_marginX, m_marginY, m_marginW, m_marginH);
                break;
            default:
                break;
        }
        return true;
    }

    // Gives the role of a container about to open, and prepares the record it will fill. Under a
    // Skip parent the default case answers Skip again, so a whole unknown subtree is ignored
    // however deep it goes.
    Role ChildRole(bool object)
    {
        if (m_stack.empty()) return object ? Role::Root : Role::Skip;
        switch (m_stack.back()) {
            case Role::Root:
                return m_key == Key::Textures && !object ? Role::Textures : Role::Skip;
            case Role::Textures:
                if (!object) return Role::Skip;
                // The page is added before its fields are read, so pages.back() is valid
                // throughout the entry, and an entry without sprites still counts as a page.
                m_descriptor.pages.emplace_back();
                return Role::Texture;
            case Role::Texture:
                if (m_key == Key::Size && object) {
                    // A repeated "size" starts from zero instead of keeping fields of the earlier
                    // one.
                    m_descriptor.pages.back().w = m_descriptor.pages.back().h = 0;
                    return Role::TextureSize;
                }
                if (m_key == Key::Sprites && !object) {
                    // Opening the array is enough, so an empty "sprites" also marks the document
                    // as Godot's. From here on, "frames" no longer stops the parse.
                    m_isGodot = true;
                    return Role::Sprites;
                }
                return Role::Skip;
            case Role::Sprites:
                if (!object) return Role::Skip;
                m_sprite = Sprite();
                // The index of the entry being read: sprites of the second texture get page 1.
                m_sprite.page = int(m_descriptor.pages.size()) - 1;
                m_hasMargin = false;
                m_marginX = m_marginY = m_marginW = m_marginH = 0;
                return Role::Sprite;
            case Role::Sprite:
                if (!object) return Role::Skip;
                if (m_key == Key::Region) {
                    m_sprite.x = m_sprite.y = m_sprite.w = m_sprite.h = 0;
                    return Role::Region;
                }
                if (m_key == Key::Margin) {
                    // Set by the object's presence, not its values: an all-zero margin still
                    // states a trim, while a null or array margin does not.
                    m_hasMargin = true;
                    m_marginX = m_marginY = m_marginW = m_marginH = 0;
                    return Role::Margin;
                }
                return Role::Skip;
            default:
                return Role::Skip;
        }
    }

    bool OnOpen(bool object)
    {
        // Skipped containers are pushed too, so that each close pops its own role.
        m_stack.push_back(ChildRole(object));
        return true;
    }

    bool OnClose()
    {
        const Role role = Top();
        if (!m_stack.empty()) m_stack.pop_back();
        if (role == Role::Sprite) {
            // Worked out at the close because region and margin may come in either order. A 30 x
            // 20 region with margin {x 3, y 5, w 10, h 8} gives a 40 x 28 source with the piece at
            // 3, 5.
            if (m_hasMargin)
                m_sprite.trim = SpriteTrim{Sum(m_sprite.w, m_marginW), Sum(m_sprite.h, m_marginH), m_marginX,
                                           m_marginY};
            m_descriptor.sprites.push_back(std::move(m_sprite));
            m_sprite = Sprite();
        }
        return true;
    }

    std::vector<Role> m_stack;
    Key m_key = Key::Other;
    Sprite m_sprite;
    bool m_hasMargin = false;
    int m_marginX = 0, m_marginY = 0, m_marginW = 0, m_marginH = 0;
    bool m_isGodot = false;
    Descriptor m_descriptor;
};

FormatRead Outcome(FormatRead::Status status, std::string reason = std::string())
{
    FormatRead out;
    out.status = status;
    out.reason = std::move(reason);
    out.descriptor.reader = DescriptorReader::Godot;
    return out;
}

}  // namespace

FormatRead ReadGodotSheet(const char* bytes, size_t size)
{
    if (bytes == nullptr || size == 0) return Outcome(FormatRead::NotThisFormat);
    if (size > jsonsax::kMaxInput)
        return Outcome(FormatRead::Refused, "the sheet is " + std::to_string(size) + " bytes long; at most " +
                                                std::to_string(jsonsax::kMaxInput) + " are read");
    try {
        GodotEvents events;
        const bool ok = jsonsax::json::sax_parse(bytes, bytes + size, &events);
        // Tested before the parse result: broken JSON, or a parse stopped by "frames", is left to
        // other readers unless a "sprites" array was seen first.
        if (!events.IsGodot()) return Outcome(FormatRead::NotThisFormat);
        if (!ok) return Outcome(FormatRead::Refused, events.Error().empty() ? "not JSON" : events.Error());
        FormatRead out = Outcome(FormatRead::Read);
        out.descriptor = std::move(events.Result());
        // Set again because the move above replaced the descriptor that Outcome had labelled.
        out.descriptor.reader = DescriptorReader::Godot;
        out.descriptor.format = 0;
        out.descriptor.statesRotation = false;
        out.descriptor.statesSourceSize = true;
        // The handler for bad_alloc must come first, as it derives from std::exception: running
        // out of memory is Refused, not taken for another format.
        return out;
    } catch (const std::bad_alloc&) {
        return Outcome(FormatRead::Refused, "not enough memory to read the sheet");
    } catch (const std::exception&) {
        return Outcome(FormatRead::NotThisFormat);
    }
}
