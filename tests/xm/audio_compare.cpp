// audio_compare A.wav B.wav: how alike two renders of one song sound, as two
// correlations over the shorter length with both aligned at time 0, mixed to
// mono:
//   loudness  the RMS level in dB per 50 ms window;
//   spectrum  the log energy of 24 bands (50 Hz to 16 kHz) per 100 ms window,
//             each band taken relative to its own mean over the song, so that
//             the figure follows what changes in time and not the overall
//             tilt of the spectrum, which any two songs share.
// Two players whose ticks differ by a fraction of a frame drift apart by tens
// of milliseconds a minute, which alone lowers both figures on a long song. So
// it also follows the shift of B that best matches A's loudness (10 ms
// windows, shifts in 1 ms steps up to 200 ms) stretch by stretch of 5 s, and
// gives both figures again with B shifted that way ("realigned"), and the
// shift of the last stretch ("drift", positive when B is late). Drift is slow,
// so each stretch looks only 30 ms either side of the shift before it and
// moves only for a clearly better and good match: a stretch of even loudness
// would otherwise pick any shift.
// Prints "seconds S loudness L spectrum P drift_ms D realigned_loudness L2
// realigned_spectrum P2"; every failure is one line on stderr and exit code 1.
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double LOUDNESS_WINDOW_S = 0.050;
constexpr double SPECTRUM_WINDOW_S = 0.100;
constexpr int FFT_SIZE = 4096;
constexpr int BANDS = 24;
constexpr double LOW_HZ = 50.0;
constexpr double HIGH_HZ = 16000.0;
// Levels are floored here, so that digital silence in one render against a
// faint tail in the other does not weigh more than the music.
constexpr double FLOOR_DB = -80.0;
constexpr double STRETCH_S = 5.0;
constexpr double ENVELOPE_WINDOW_S = 0.010;
constexpr double SHIFT_STEP_S = 0.001;
constexpr long MAX_SHIFT_STEPS = 200;
constexpr long STRETCH_SHIFT_STEPS = 30;
constexpr double BETTER_MATCH = 0.02;
constexpr double GOOD_MATCH = 0.8;
// Larger than ten minutes of 16-bit stereo at 48 kHz.
constexpr off_t MAX_WAV_BYTES = 256 << 20;

struct Audio {
    uint32_t rate = 0;
    std::vector<float> mono;  // -1..1
};

uint32_t Le(const uint8_t* p, int n)
{
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; i--) v = v << 8 | p[i];
    return v;
}

bool ReadWav(const char* path, Audio& audio, std::string& error)
{
    struct stat st;
    if (stat(path, &st) != 0) return error = std::string(path) + ": " + std::strerror(errno), false;
    if (!S_ISREG(st.st_mode)) return error = std::string(path) + ": not a regular file", false;
    if (st.st_size > MAX_WAV_BYTES) return error = std::string(path) + ": too large", false;
    std::vector<uint8_t> b(static_cast<size_t>(st.st_size));
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return error = std::string(path) + ": " + std::strerror(errno), false;
    const bool read = std::fread(b.data(), 1, b.size(), f) == b.size();
    std::fclose(f);
    if (!read) return error = std::string(path) + ": cannot read", false;
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(&b[8], "WAVE", 4) != 0)
        return error = std::string(path) + ": not a WAV file", false;
    int channels = 0;
    size_t pos = 12;
    while (pos + 8 <= b.size()) {
        const uint32_t size = Le(&b[pos + 4], 4);
        const size_t body = pos + 8;
        const size_t avail = b.size() - body;
        if (std::memcmp(&b[pos], "fmt ", 4) == 0) {
            if (size < 16 || avail < 16) break;
            channels = static_cast<int>(Le(&b[body + 2], 2));
            audio.rate = Le(&b[body + 4], 4);
            if (Le(&b[body], 2) != 1 || Le(&b[body + 14], 2) != 16 || (channels != 1 && channels != 2) ||
                audio.rate == 0)
                return error = std::string(path) + ": not 16-bit PCM in one or two channels", false;
        } else if (std::memcmp(&b[pos], "data", 4) == 0) {
            if (channels == 0) break;
            // A render cut short keeps what it has.
            const size_t frames = std::min<size_t>(size, avail) / (2 * channels);
            audio.mono.resize(frames);
            for (size_t i = 0; i < frames; i++) {
                double sum = 0;
                for (int c = 0; c < channels; c++)
                    sum += static_cast<int16_t>(Le(&b[body + (i * channels + c) * 2], 2));
                audio.mono[i] = static_cast<float>(sum / channels / 32768.0);
            }
            return true;
        }
        if (size > avail) break;
        pos = body + size + (size & 1);
    }
    return error = std::string(path) + ": no 16-bit PCM format and data chunks", false;
}

double Pearson(const std::vector<double>& a, const std::vector<double>& b)
{
    const size_t n = std::min(a.size(), b.size());
    if (n == 0) return 0;
    double ma = 0, mb = 0;
    for (size_t i = 0; i < n; i++) ma += a[i], mb += b[i];
    ma /= n, mb /= n;
    double sab = 0, saa = 0, sbb = 0;
    for (size_t i = 0; i < n; i++) {
        sab += (a[i] - ma) * (b[i] - mb);
        saa += (a[i] - ma) * (a[i] - ma);
        sbb += (b[i] - mb) * (b[i] - mb);
    }
    // Two flat series are alike when they are the same flat line.
    if (saa == 0 || sbb == 0) return saa == sbb && ma == mb ? 1 : 0;
    return sab / std::sqrt(saa * sbb);
}

double Db(double power) { return std::max(FLOOR_DB, 10 * std::log10(power + 1e-30)); }

std::vector<double> Loudness(const Audio& audio, size_t frames)
{
    const size_t window = static_cast<size_t>(audio.rate * LOUDNESS_WINDOW_S);
    std::vector<double> db;
    for (size_t start = 0; start + window <= frames; start += window) {
        double sum = 0;
        for (size_t i = start; i < start + window; i++) sum += double{audio.mono[i]} * audio.mono[i];
        db.push_back(Db(sum / window));
    }
    return db;
}

void Fft(std::vector<std::complex<double>>& x)
{
    const size_t n = x.size();
    for (size_t i = 1, j = 0; i < n; i++) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * PI / len);
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1;
            for (size_t k = 0; k < len / 2; k++, wk *= w) {
                const std::complex<double> u = x[i + k], v = x[i + k + len / 2] * wk;
                x[i + k] = u + v;
                x[i + k + len / 2] = u - v;
            }
        }
    }
}

// Band energies in dB, window by window, each band less its mean over time.
std::vector<double> Spectrum(const Audio& audio, size_t frames)
{
    const size_t window = static_cast<size_t>(audio.rate * SPECTRUM_WINDOW_S);
    const size_t take = std::min<size_t>(window, FFT_SIZE);
    std::vector<double> out;
    std::vector<std::complex<double>> x(FFT_SIZE);
    for (size_t start = 0; start + window <= frames; start += window) {
        for (size_t i = 0; i < FFT_SIZE; i++) {
            const double hann = i < take ? 0.5 - 0.5 * std::cos(2 * PI * i / take) : 0;
            x[i] = i < take ? hann * audio.mono[start + i] : 0;
        }
        Fft(x);
        for (int band = 0; band < BANDS; band++) {
            const double lo = LOW_HZ * std::pow(HIGH_HZ / LOW_HZ, double(band) / BANDS);
            const double hi = LOW_HZ * std::pow(HIGH_HZ / LOW_HZ, double(band + 1) / BANDS);
            size_t kLo = static_cast<size_t>(lo * FFT_SIZE / audio.rate);
            size_t kHi = std::max(kLo + 1, static_cast<size_t>(hi * FFT_SIZE / audio.rate));
            kHi = std::min<size_t>(kHi, FFT_SIZE / 2);
            double energy = 0;
            for (size_t k = kLo; k < kHi; k++) energy += std::norm(x[k]);
            out.push_back(Db(energy / (take * take)));
        }
    }
    const size_t windows = out.size() / BANDS;
    for (int band = 0; band < BANDS && windows > 0; band++) {
        double mean = 0;
        for (size_t w = 0; w < windows; w++) mean += out[w * BANDS + band];
        mean /= windows;
        for (size_t w = 0; w < windows; w++) out[w * BANDS + band] -= mean;
    }
    return out;
}

// Running sums of the squared values, so that any window's level costs two
// look-ups.
std::vector<double> SquareSums(const Audio& audio)
{
    std::vector<double> sums(audio.mono.size() + 1, 0.0);
    for (size_t i = 0; i < audio.mono.size(); i++) sums[i + 1] = sums[i] + double{audio.mono[i]} * audio.mono[i];
    return sums;
}

// B with each 5 s stretch moved by the shift that best matches A's loudness
// there; frames shifted in from outside B are silence. `drift` gets the last
// stretch's shift in frames.
Audio Realign(const Audio& a, const Audio& b, size_t frames, long& drift)
{
    const std::vector<double> sa = SquareSums(a), sb = SquareSums(b);
    const long window = static_cast<long>(a.rate * ENVELOPE_WINDOW_S);
    const long stepFrames = static_cast<long>(a.rate * SHIFT_STEP_S);
    const long stretch = static_cast<long>(a.rate * STRETCH_S);
    const long total = static_cast<long>(frames);
    const long bSize = static_cast<long>(b.mono.size());
    auto level = [&](const std::vector<double>& sums, long start) {
        return Db((sums[start + window] - sums[start]) / window);
    };
    Audio out;
    out.rate = b.rate;
    out.mono.assign(frames, 0.0f);
    drift = 0;
    long shift = 0;  // in steps
    std::vector<double> x, y;
    for (long first = 0; first < total; first += stretch) {
        const long end = std::min(total, first + stretch);
        const long previous = shift;
        double atPrevious = -2;
        double best = -2;
        for (long candidate = std::max(-MAX_SHIFT_STEPS, previous - STRETCH_SHIFT_STEPS);
             candidate <= std::min(MAX_SHIFT_STEPS, previous + STRETCH_SHIFT_STEPS); candidate++) {
            // Only the windows that B covers at this shift count.
            x.clear();
            y.clear();
            for (long start = first; start + window <= end; start += window) {
                const long from = start + candidate * stepFrames;
                if (from < 0 || from + window > bSize) continue;
                x.push_back(level(sa, start));
                y.push_back(level(sb, from));
            }
            if (x.size() * window * 2 < static_cast<size_t>(end - first)) continue;
            const double c = Pearson(x, y);
            if (candidate == previous) atPrevious = c;
            if (c > best) {
                best = c;
                shift = candidate;
            }
        }
        if (best < atPrevious + BETTER_MATCH || best < GOOD_MATCH) shift = previous;
        if (end - first == stretch) drift = shift * stepFrames;
        for (long i = first; i < end; i++) {
            const long from = i + shift * stepFrames;
            if (from >= 0 && from < bSize) out.mono[i] = b.mono[from];
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "audio_compare: usage: audio_compare A.wav B.wav\n");
        return 1;
    }
    Audio a, b;
    std::string error;
    if (!ReadWav(argv[1], a, error) || !ReadWav(argv[2], b, error)) {
        std::fprintf(stderr, "audio_compare: %s\n", error.c_str());
        return 1;
    }
    if (a.rate != b.rate) {
        std::fprintf(stderr, "audio_compare: the files have different rates (%u and %u Hz)\n", a.rate, b.rate);
        return 1;
    }
    const size_t frames = std::min(a.mono.size(), b.mono.size());
    if (frames < a.rate * SPECTRUM_WINDOW_S) {
        std::fprintf(stderr, "audio_compare: shorter than one window of %.0f ms\n", SPECTRUM_WINDOW_S * 1000);
        return 1;
    }
    long drift = 0;
    const Audio shifted = Realign(a, b, frames, drift);
    const std::vector<double> la = Loudness(a, frames), sa = Spectrum(a, frames);
    std::printf("seconds %.2f loudness %.4f spectrum %.4f drift_ms %.0f realigned_loudness %.4f "
                "realigned_spectrum %.4f\n",
                double(frames) / a.rate, Pearson(la, Loudness(b, frames)), Pearson(sa, Spectrum(b, frames)),
                drift * 1000.0 / a.rate, Pearson(la, Loudness(shifted, frames)),
                Pearson(sa, Spectrum(shifted, frames)));
    return 0;
}
