#include "testkit/xm_reference.h"

#include <xmp.h>

#include <algorithm>

namespace {

// Frames per call of the player: a tenth of a second.
constexpr uint32_t CALL_FRAMES = 4410;

// A loaded and started player; the context is freed however the render ends.
struct XmReferencePlayer {
    xmp_context context = xmp_create_context();
    bool loaded = false;
    bool started = false;
    ~XmReferencePlayer()
    {
        if (started) xmp_end_player(context);
        if (loaded) xmp_release_module(context);
        xmp_free_context(context);
    }
};

bool XmReferenceStart(XmReferencePlayer& player, const uint8_t* xm, size_t size, std::string& error)
{
    if (player.context == nullptr) {
        error = "the reference player has no memory";
        return false;
    }
    if (xmp_load_module_from_memory(player.context, xm, static_cast<long>(size)) != 0) {
        error = "the reference player cannot load this file";
        return false;
    }
    player.loaded = true;
    if (xmp_start_player(player.context, XM_REFERENCE_RATE, 0) != 0) {
        error = "the reference player cannot start";
        return false;
    }
    player.started = true;
    return true;
}

}  // namespace

bool XmReferenceLength(const uint8_t* xm, size_t size, uint32_t& frames, std::string& error)
{
    XmReferencePlayer player;
    if (!XmReferenceStart(player, xm, size, error)) return false;
    xmp_frame_info info;
    xmp_get_frame_info(player.context, &info);
    frames = static_cast<uint32_t>(uint64_t{static_cast<uint32_t>(std::max(info.total_time, 0))} *
                                   XM_REFERENCE_RATE / 1000);
    return true;
}

bool XmReferenceRender(const uint8_t* xm, size_t size, uint32_t frames, std::vector<int16_t>& pcm,
                       std::string& error)
{
    XmReferencePlayer player;
    if (!XmReferenceStart(player, xm, size, error)) return false;
    pcm.assign(size_t{frames} * 2, 0);
    for (uint32_t done = 0; done < frames; done += CALL_FRAMES) {
        const uint32_t n = std::min(CALL_FRAMES, frames - done);
        // Loop checking off: the song plays on past its end for as many frames as asked.
        xmp_play_buffer(player.context, &pcm[size_t{done} * 2], static_cast<int>(n * 4), 0);
    }
    return true;
}
