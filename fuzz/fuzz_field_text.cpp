// SPDX-License-Identifier: GPL-3.0-or-later
// The text rules of every entry field, fed key by key as the window does: a refused text
// leaves every byte of the image as it was, an accepted one changes only its own field's
// bytes, and an accepted frequency reads back as the frequency typed.
#include "fuzz_check.h"

#include "editor/capcode.h"
#include "editor/frequency.h"
#include "editor/music.h"
#include "editor/password.h"
#include "editor/phrase.h"
#include "editor/phrase_call.h"
#include "image/band_defaults.h"
#include "image/setting_layout.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QRegularExpression>

#include <bitset>
#include <cmath>
#include <cstdint>

using namespace rq517;

namespace {

using Bytes = std::bitset<PagerImage::Size>;

// FieldCount is the number of fields and bounds the first draw.
enum Field { Frequency, Capcode, Phrase, Password, PhraseCall, MusicLen, FieldCount };

// Marks count consecutive bytes starting at first; for example, span(10, 3) sets bits 10, 11 and
// 12.
Bytes span(int first, int count)
{
    Bytes b;
    for (int i = 0; i < count; ++i)
        b.set(size_t(first + i));
    return b;
}

// Every byte the frequency setting occupies in the byte map.
Bytes frequencyBytes()
{
    Bytes b;
    // Built from the setting's bit layout, so the frequency's bytes need not be consecutive.
    for (const ByteBits& bb : settingLayout(SettingId::Frequency).bits)
        b.set(size_t(bb.address));
    return b;
}

void checkOutcome(const PagerImage& before, const PagerImage& after, const EntryResult& r,
                  const Bytes& own)
{
    // Any status other than Stored is treated as refused or empty. The image must be unchanged
    // byte for byte, and a result must carry a message exactly when it is a refusal.
    if (r.status != EntryStatus::Stored) {
        FUZZ_CHECK(after == before, "a refused or empty text leaves every byte");
        FUZZ_CHECK(r.isRefused() != r.message.isEmpty(), "a refusal carries its message");
        return;
    }
    // A stored text may change only the bytes marked in own; every other byte must match its value
    // before.
    for (int i = 0; i < PagerImage::Size; ++i)
        FUZZ_CHECK(own.test(size_t(i)) || after[i] == before[i],
                   "an accepted text changes only its own field");
}

// The frequency the user typed, in 10 Hz units, as a number text.
QString typedFrequency(const QString& text)
{
    // The text is trimmed, D or d becomes e, and it is parsed as a double and rounded to the
    // nearest integer; for example, " 1.5D2 " gives "150".
    QString t = text.trimmed();
    t.replace(QRegularExpression("[dD]"), "e");
    return QString::number(qint64(std::nearbyint(t.toDouble())));
}

void fuzzFrequency(FuzzedDataProvider& in)
{
    // Built once per process, one default state per range, so each input only copies one.
    static const std::array<PagerState, RangeCount> ranges = [] {
        std::array<PagerState, RangeCount> s;
        for (int r = 0; r < RangeCount; ++r) {
            s[size_t(r)] = load_defaults_state();
            select_range(s[size_t(r)], r);
        }
        return s;
    }();
    // The range is drawn first. Every byte outside the frequency's own bytes is then filled from
    // the input, so those bytes keep what the defaults and range selection set.
    PagerState state = ranges[size_t(in.ConsumeIntegralInRange(0, RangeCount - 1))];
    const Bytes own = frequencyBytes();
    for (int i = 0; i < PagerImage::Size; ++i) {
        if (!own.test(size_t(i)))
            state.image[i] = in.ConsumeIntegral<quint8>();
    }
    const QString text = QString::fromStdString(in.ConsumeRandomLengthString(24));
    const PagerImage before = state.image;
    const FreqCommitResult r = commit_frequency(state, text);
    if (r.status != FreqCommit::Accepted) {
        FUZZ_CHECK(state.image == before, "a refused frequency leaves every byte");
        // An Empty result must carry no message, and every other refusal must carry one.
        FUZZ_CHECK((r.status == FreqCommit::Empty) == r.message.isEmpty(),
                   "a refused frequency carries its message");
        return;
    }
    for (int i = 0; i < PagerImage::Size; ++i)
        FUZZ_CHECK(own.test(size_t(i)) || state.image[i] == before[i],
                   "a frequency changes only its own bytes");
    // The read-back works on a copy of the committed state.
    PagerState shown = state;
    const PllReading back = read_pll(shown);
    FUZZ_CHECK(back.wordsValid, "an accepted frequency leaves valid words");
    // The read-back text must equal the typed number after typedFrequency's normalising. The range
    // and both texts are printed before the abort.
    if (back.freqText != typedFrequency(text)) {
        std::fprintf(stderr, "range %d typed '%s' reads back '%s'\n", state.rangeIndex,
                     qPrintable(text), qPrintable(back.freqText));
        FUZZ_CHECK(false, "an accepted frequency reads back as typed");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    // The first draw chooses the field; the frequency path then consumes the rest of the input its
    // own way.
    const int field = in.ConsumeIntegralInRange(0, FieldCount - 1);
    if (field == Frequency) {
        fuzzFrequency(in);
        return 0;
    }
    // index picks the slot within the chosen field, reduced modulo that field's slot count below;
    // Password and PhraseCall do not use it.
    const int index = in.ConsumeIntegralInRange(0, 9);
    PagerImage image;
    // Every image byte comes from the input, so the rules are checked against arbitrary prior
    // contents.
    for (int i = 0; i < PagerImage::Size; ++i)
        image[i] = in.ConsumeIntegral<quint8>();
    const QString typed = QString::fromStdString(in.ConsumeRandomLengthString(24));

    QString text;
    // The text grows one character per key. Each prefix is checked against the image as the
    // previous key left it, so changes made by earlier keys carry forward.
    for (QChar c : typed) {
        // Every key released is a check of the text so far.
        const PagerImage before = image;
        EntryResult r = EntryResult::empty();
        switch (field) {
        case Capcode: {
            const int n = index % CapcodeSlots;
            text += c;
            r = capcodeKeyRelease(image, n, text);
            checkOutcome(before, image, r, span(capcodeAddress(n), 3));
            // The top bit of the capcode's first byte must survive every key.
            FUZZ_CHECK((image[capcodeAddress(n)] & 0x80) == (before[capcodeAddress(n)] & 0x80),
                       "a capcode keeps its enable flag");
            break;
        }
        case Phrase: {
            const int p = index % PhraseCount;
            // Phrase and phrase-call keys pass through their mapping functions before they are
            // appended.
            text += mapPhraseKey(c);
            r = phraseKeyRelease(image, p, text);
            checkOutcome(before, image, r, span(phraseAddress(p), PhraseLength));
            break;
        }
        case Password:
            text += c;
            r = passKeyRelease(image, text);
            checkOutcome(before, image, r, span(PasswordAddress, PasswordDigits));
            if (r.status == EntryStatus::Stored) {
                // Each stored password byte must hold a single decimal digit, 0 to 9.
                for (int d = 0; d < PasswordDigits; ++d)
                    FUZZ_CHECK(image[PasswordAddress + d] <= 9, "one decimal digit a byte");
            }
            break;
        case PhraseCall:
            text += mapPhraseCallKey(c);
            r = phraseCallKeyRelease(image, text);
            checkOutcome(before, image, r, span(PhraseCallAddress, 1));
            break;
        case MusicLen: {
            const int i = index % MusicLenFields;
            text += c;
            r = musicLenKeyRelease(image, i, text);
            checkOutcome(before, image, r, span(musicLenAddress(i), 1));
            break;
        }
        }
    }
    return 0;
}
