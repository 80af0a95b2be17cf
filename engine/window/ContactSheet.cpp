/*
 * Lays frames out on one RGBA picture: the largest shrunk frame sets the cell size, the cells set
 * the sheet size, then each frame is averaged into its cell and its caption blended below. Text
 * goes through SDL_ttf and SDL surfaces; if a step of that fails, the frame just stays without a
 * caption. The sheet is made opaque at the start, and later writes touch colour only.
 */
#include "engine/window/ContactSheet.h"

#include "engine/render/gl/TextRenderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>

namespace rm {

namespace {

constexpr int kGap = 8;
constexpr int kCaption = 24;

// SDL_ttf counts its inits, so this TTF_Init and TTF_Quit pair leaves another user's hold alone.
void caption(Image& sheet, const std::string& text, int x, int y) {
    if (text.empty() || TTF_Init() != 0) return;
    if (TTF_Font* f = TTF_OpenFont((gl::TextRenderer::fontDirectory() + "/DejaVuSans.ttf").c_str(), 16)) {
        if (SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255})) {
            // On a little-endian machine this format lies in memory as R, G, B, A, the order the
            // loop below reads.
            if (SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0)) {
                for (int row = 0; row < c->h && y + row < sheet.height; ++row)
                    for (int col = 0; col < c->w && x + col < sheet.width; ++col) {
                        const unsigned char* p = static_cast<unsigned char*>(c->pixels) + row * c->pitch + col * 4;
                        unsigned char* d = &sheet.rgba[(static_cast<std::size_t>(y + row) * static_cast<std::size_t>(sheet.width) +
                                                        static_cast<std::size_t>(x + col)) * 4];
                        // Blends by the glyph's alpha: white at alpha 128 over 24 gives (255 * 128
                        // + 24 * 127) / 255 = 139.
                        for (int k = 0; k < 3; ++k) d[k] = static_cast<unsigned char>((p[k] * p[3] + d[k] * (255 - p[3])) / 255);
                    }
                SDL_FreeSurface(c);
            }
            SDL_FreeSurface(s);
        }
        TTF_CloseFont(f);
    }
    TTF_Quit();
}

}  // namespace

Image makeContactSheet(const std::vector<SheetFrame>& frames, int columns, int shrink) {
    Image sheet;
    if (frames.empty()) return sheet;
    // Never more columns than frames: two frames with five columns asked for make a sheet two
    // cells wide.
    columns = std::max(1, std::min(columns, static_cast<int>(frames.size())));
    shrink = std::max(1, shrink);
    int cellW = 0, cellH = 0;
    for (const auto& f : frames) {
        cellW = std::max(cellW, f.image.width / shrink);
        cellH = std::max(cellH, f.image.height / shrink);
    }
    // Rounds up: 7 frames in 3 columns give (7 + 2) / 3 = 3 rows.
    int rows = (static_cast<int>(frames.size()) + columns - 1) / columns;
    sheet.width = kGap + columns * (cellW + kGap);
    sheet.height = kGap + rows * (cellH + kCaption + kGap);
    sheet.rgba.assign(static_cast<std::size_t>(sheet.width) * static_cast<std::size_t>(sheet.height) * 4, 24);
    for (std::size_t i = 3; i < sheet.rgba.size(); i += 4) sheet.rgba[i] = 255;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Image& f = frames[i].image;
        int x0 = kGap + static_cast<int>(i % static_cast<std::size_t>(columns)) * (cellW + kGap);
        int y0 = kGap + static_cast<int>(i / static_cast<std::size_t>(columns)) * (cellH + kCaption + kGap);
        // The division drops leftover pixels at the right and bottom, so the averaging block stays
        // inside the frame.
        for (int y = 0; y < f.height / shrink; ++y)
            for (int x = 0; x < f.width / shrink; ++x)
                for (int k = 0; k < 3; ++k) {
                    int sum = 0;
                    for (int dy = 0; dy < shrink; ++dy)
                        for (int dx = 0; dx < shrink; ++dx)
                            sum += f.rgba[(static_cast<std::size_t>(y * shrink + dy) * static_cast<std::size_t>(f.width) +
                                           static_cast<std::size_t>(x * shrink + dx)) * 4 + static_cast<std::size_t>(k)];
                    sheet.rgba[(static_cast<std::size_t>(y0 + y) * static_cast<std::size_t>(sheet.width) + static_cast<std::size_t>(x0 + x)) * 4 +
                               static_cast<std::size_t>(k)] = static_cast<unsigned char>(sum / (shrink * shrink));
                }
        // Measured from the cell's height, so the captions of a row line up under shorter frames
        // too.
        caption(sheet, frames[i].caption, x0, y0 + cellH + 2);
    }
    return sheet;
}

}  // namespace rm
