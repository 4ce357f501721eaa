/*
 * Puts the text of a descriptor together from three pieces: Plist takes Header, then one Block for
 * each frame in the given order, then Closing, with the same Style throughout. Each piece ends
 * with a line end, so pieces can be joined directly, and a test can leave one out or cut inside
 * it. Three frames give 6 + 39 + 16 = 61 lines. Names go in as raw bytes without escaping.
 */
#pragma once
// Builds descriptors in the packing tool's plist layout (6 header lines, 13 lines
// per frame, a 16-line closing section) with a chosen line end and indentation.

#include <string>
#include <vector>

namespace descriptor {

// The order of the members lets a frame be written as {"a.png", 104, 2, 30, 40, true}.
struct Frame {
    std::string name;
    int x, y, w, h;
    bool rotated;
};

struct Style {
    std::string eol = "\n";
    std::string indent = "    ";
};

inline std::string Header(const Style& s = Style())
{
    const std::string& e = s.eol;
    const std::string& i = s.indent;
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + e +
           "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">" +
           e + "<plist version=\"1.0\">" + e + i + "<dict>" + e + i + i + "<key>frames</key>" + e + i + i +
           "<dict>" + e;
}

inline std::string Block(const Frame& f, const Style& s = Style())
{
    const std::string& e = s.eol;
    const std::string i3 = s.indent + s.indent + s.indent;
    const std::string i4 = i3 + s.indent;
    const std::string rect = "{{" + std::to_string(f.x) + "," + std::to_string(f.y) + "},{" +
                             std::to_string(f.w) + "," + std::to_string(f.h) + "}}";
    const std::string size = "{" + std::to_string(f.w) + "," + std::to_string(f.h) + "}";
    return i3 + "<key>" + f.name + "</key>" + e + i3 + "<dict>" + e + i4 + "<key>frame</key>" + e + i4 +
           "<string>" + rect + "</string>" + e + i4 + "<key>offset</key>" + e + i4 +
           "<string>{0,0}</string>" + e + i4 + "<key>rotated</key>" + e + i4 +
           (f.rotated ? "<true/>" : "<false/>") + e + i4 + "<key>sourceColorRect</key>" + e + i4 +
           "<string>{{0,0}," + size + "}</string>" + e + i4 + "<key>sourceSize</key>" + e + i4 + "<string>" +
           size + "</string>" + e + i3 + "</dict>" + e;
}

inline std::string Closing(const Style& s = Style())
{
    const std::string& e = s.eol;
    const std::string i1 = s.indent, i2 = i1 + i1, i3 = i2 + i1;
    return i2 + "</dict>" + e + i2 + "<key>metadata</key>" + e + i2 + "<dict>" + e + i3 +
           "<key>format</key>" + e + i3 + "<integer>2</integer>" + e + i3 + "<key>realTextureFileName</key>" +
           e + i3 + "<string>sheet.png</string>" + e + i3 + "<key>size</key>" + e + i3 +
           "<string>{256,256}</string>" + e + i3 + "<key>smartupdate</key>" + e + i3 +
           "<string>$TexturePacker:SmartUpdate:0123456789abcdef$</string>" + e + i3 +
           "<key>textureFileName</key>" + e + i3 + "<string>sheet.png</string>" + e + i2 + "</dict>" + e +
           i1 + "</dict>" + e + "</plist>" + e;
}

inline std::string Plist(const std::vector<Frame>& frames, const Style& s = Style())
{
    std::string text = Header(s);
    for (const Frame& f : frames) text += Block(f, s);
    return text + Closing(s);
}

}  // namespace descriptor
