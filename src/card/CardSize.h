#pragma once

#include <QSize>

// The card's size in logical pixels: the page below its title bar in a
// window of the smallest size the window may have. In a smaller window (a
// laptop at a high scale) the card keeps this size and scrolls.
namespace CardSize {

constexpr int width = 800;
constexpr int height = 894;

constexpr QSize size()
{
    return {width, height};
}

} // namespace CardSize
