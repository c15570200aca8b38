// ALSA playback of the timer's sounds.
#include "sound.h"

#include <strings.h>

#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#ifdef TORVELA_ALSA
#include <alsa/asoundlib.h>
#endif

#include "port/backend.h"

namespace {

constexpr int RATE = 48000;

// Written by sound_out (decided, out, the device) and, under the mutex, by
// sound_play and the thread (queue, stopping).
struct Sound {
    bool decided = false;
    SoundOut out = SoundOut::Bell;
#ifdef TORVELA_ALSA
    snd_pcm_t* pcm = nullptr;
#endif
    std::mutex lock;
    std::condition_variable more;
    std::deque<int> queue;
    bool stopping = false;
    std::thread worker;
};
Sound snd;

#ifdef TORVELA_ALSA
void run_thread() {
    std::vector<short> buf(RATE);
    std::unique_lock<std::mutex> held(snd.lock);
    for (;;) {
        snd.more.wait(held, [] { return snd.stopping || !snd.queue.empty(); });
        if (snd.stopping) return;
        int kind = snd.queue.front();
        snd.queue.pop_front();
        held.unlock();
        int n = sound_samples(kind, RATE, buf.data(), static_cast<int>(buf.size()));
        const short* p = buf.data();
        while (n > 0) {
            snd_pcm_sframes_t w = snd_pcm_writei(snd.pcm, p, static_cast<snd_pcm_uframes_t>(n));
            if (w < 0) w = snd_pcm_recover(snd.pcm, static_cast<int>(w), 1) == 0 ? 0 : -1;
            if (w < 0) break;
            p += w;
            n -= static_cast<int>(w);
        }
        // Played out to its end (a device may hold a part period back), then
        // ready for the next.
        snd_pcm_drain(snd.pcm);
        snd_pcm_prepare(snd.pcm);
        held.lock();
    }
}

bool open_alsa() {
    if (snd_pcm_open(&snd.pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) return false;
    // 20 ms of latency: a tick is heard on its beat.
    if (snd_pcm_set_params(snd.pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, RATE, 1, 20000) <
        0) {
        snd_pcm_close(snd.pcm);
        snd.pcm = nullptr;
        return false;
    }
    snd.worker = std::thread(run_thread);
    return true;
}
#else
bool open_alsa() { return false; }
#endif

}  // namespace

int sound_samples(int kind, int rate, short* out, int max) {
    // A click of 8 ms at 2 kHz, a higher tone of 80 ms at 3 kHz for the last
    // seconds, a long tone of 800 ms at 1 kHz at the end; each faded out.
    double freq = kind == TICK_CLICK ? 2000 : kind == TICK_HIGH ? 3000 : 1000;
    double secs = kind == TICK_CLICK ? 0.008 : kind == TICK_HIGH ? 0.08 : 0.8;
    int n = static_cast<int>(secs * rate);
    if (n > max) n = max;
    for (int k = 0; k < n; ++k) {
        double fade = 1.0 - static_cast<double>(k) / n;
        out[k] = static_cast<short>(12000.0 * fade * std::sin(2 * M_PI * freq * k / rate));
    }
    return n;
}

SoundOut sound_out() {
    if (snd.decided) return snd.out;
    snd.decided = true;
    const char* v = std::getenv("TORVELA_SOUND");
    if (v && strcasecmp(v, "off") == 0)
        snd.out = SoundOut::Off;
    else if (v && strcasecmp(v, "bell") == 0)
        snd.out = SoundOut::Bell;
    else
        snd.out = open_alsa() ? SoundOut::Alsa : SoundOut::Bell;
    return snd.out;
}

void sound_play(int kind) {
    {
        std::lock_guard<std::mutex> g(snd.lock);
        // A queue that the device does not drain is not hoarded.
        if (snd.queue.size() < 8) snd.queue.push_back(kind);
    }
    snd.more.notify_one();
}

void sound_close() {
    {
        std::lock_guard<std::mutex> g(snd.lock);
        snd.stopping = true;
    }
    snd.more.notify_all();
    if (snd.worker.joinable()) snd.worker.join();
#ifdef TORVELA_ALSA
    if (snd.pcm) {
        snd_pcm_drop(snd.pcm);
        snd_pcm_close(snd.pcm);
        snd.pcm = nullptr;
    }
#endif
    snd.decided = false;
    snd.stopping = false;
}
