/*
 * Chooses one page of a descriptor by the file name of its image and filters the sprites by that
 * page's index. KeepPageOfImage joins both steps and falls back on page 0 when no name matches.
 */
#include "descriptor/pages.h"

#include <algorithm>
#include <string_view>

bool SameImageName(const std::string& pathA, const std::string& pathB)
{
    std::string_view a(pathA), b(pathB);
    const size_t slashA = a.find_last_of("/\\"), slashB = b.find_last_of("/\\");
    if (slashA != std::string_view::npos) a.remove_prefix(slashA + 1);
    if (slashB != std::string_view::npos) b.remove_prefix(slashB + 1);
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Only A to Z are folded, byte by byte, so "img/Hero.PNG" equals "hero.png", while other
        // bytes, such as those of accented UTF-8 letters, must match exactly.
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] - 'A' + 'a') : a[i];
        const char y = b[i] >= 'A' && b[i] <= 'Z' ? char(b[i] - 'A' + 'a') : b[i];
        if (x != y) return false;
    }
    return true;
}

int PageOfImage(const Descriptor& descriptor, const std::string& imageName)
{
    if (imageName.empty()) return -1;
    // When several pages share a file name, the first one wins.
    for (size_t i = 0; i < descriptor.pages.size(); ++i)
        if (SameImageName(descriptor.pages[i].image, imageName)) return int(i);
    return -1;
}

void KeepPage(Descriptor& descriptor, int page)
{
    std::vector<Sprite>& sprites = descriptor.sprites;
    sprites.erase(std::remove_if(sprites.begin(), sprites.end(), [page](const Sprite& s) { return s.page != page; }),
                  sprites.end());
}

void KeepPageOfImage(Descriptor& descriptor, const std::string& imageName)
{
    if (descriptor.pages.size() < 2) return;
    const int page = PageOfImage(descriptor, imageName);
    KeepPage(descriptor, page < 0 ? 0 : page);
}
