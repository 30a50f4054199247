/*
 * Composes one-line messages about the input and writes them to standard error under the program's
 * name. The two free functions work from the options and the opened reader alone. CReadNotes
 * remembers between calls what it has already told, so AfterRead can be called after every read
 * and speaks only of what is new. AtEnd runs AfterRead once more before it gives the totals, so
 * the details come ahead of the counts.
 */
#include "InputNotes.h"

#include <cstdio>
#include <string>

namespace
{

void Note(const std::string& text)
{
    std::fprintf(stderr, "quadrel-rx: %s\n", text.c_str());
}

const char* FormatName(ERawFormat format)
{
    return format == ERawFormat::F32 ? "32-bit float" : "signed 16-bit";
}

} // namespace

void NoteUnusedOptions(const SOptions& options, const CRecordingReader* pReader)
{
    if (!pReader)
    {
        for (const auto& [bGiven, pName] : {std::pair{options.bChannelGiven, "--channel"},
                                            {options.bRateGiven, "--rate"},
                                            {options.bFormatGiven, "--format"}})
            if (bGiven)
                Note(std::string(pName) +
                     " has no effect with --live: the sound card is read as 16-bit mono at "
                     "8000 samples/s");
        // Nothing below may run without a reader: the rest asks pReader for its name, rate and
        // channels.
        return;
    }
    const std::string& name = pReader->Name();
    // Raw input has no header, so --rate and --format do count here and only --channel is
    // pointless. The return keeps the notes about a header from being said of it.
    if (pReader->IsRaw())
    {
        if (options.bChannelGiven)
            Note("--channel has no effect: raw input is read as one channel");
        return;
    }
    // With two or more channels --channel picks one, so only a mono recording makes it pointless.
    if (options.bChannelGiven && pReader->SourceChannels() == 1)
        Note("--channel has no effect: " + name + " is mono");
    if (options.bRateGiven)
        Note("--rate has no effect: " + name + " gives its own rate in its header (" +
             std::to_string(pReader->SourceRate()) + " samples/s)");
    if (options.bFormatGiven)
        Note("--format has no effect: " + name + " gives its own sample format in its header");
}

void HintRawAssumption(const SOptions& options, const CRecordingReader& reader)
{
    const SRecordingOptions& raw = options.recording;
    std::string text = reader.Name() + " was read as raw " + FormatName(raw.rawFormat) +
                       " mono samples at " + std::to_string(raw.nRawRate) + " samples/s";
    // The two parts left out for UDP speak of a recording's header, which datagrams are not
    // expected to bring.
    if (!options.bUdp)
        text += ", as no recording's header was recognised";
    text += ". If they are something else, say so with --format (s16, f32) and --rate";
    if (!options.bUdp)
        text += ", or send a recording with its header: sox ... -t wav - | quadrel-rx -";
    Note(text);
}

namespace
{

// "29.696 s (sample 237568)" of the recording's own rate.
std::string Place(const CRecordingReader& reader, uint64_t nFrame)
{
    char text[64];
    // The cast comes before the division so that the fraction of a second is kept: at 8000
    // samples/s, frame 237568 gives 29.696 s.
    std::snprintf(text, sizeof text, "%.3f s (sample %llu)",
                  static_cast<double>(nFrame) / reader.SourceRate(),
                  static_cast<unsigned long long>(nFrame));
    return text;
}

} // namespace

void CReadNotes::AfterRead(const CRecordingReader& reader)
{
    if (!m_bToldNonFinite && reader.NonFiniteSamples() > 0)
    {
        m_bToldNonFinite = true;
        char szAt[64];
        std::snprintf(szAt, sizeof szAt, "%.3f s",
                      static_cast<double>(reader.FirstNonFiniteFrame()) / reader.SourceRate());
        Note(reader.Name() +
             " holds samples that are not finite numbers (NaN or infinity), the "
             "first at " +
             szAt + "; each is read as 0");
    }
    // m_nToldDamage is the index of the first place not yet told and outlives the call. With 2
    // told and 3 in the list, only the entry at index 2 is said. This relies on the list growing
    // at its end only.
    for (; m_nToldDamage < reader.Damage().size(); ++m_nToldDamage)
    {
        const CRecordingReader::SDamage& damage = reader.Damage()[m_nToldDamage];
        std::string text = reader.Name() + " is damaged " +
                           (damage.nSkipped > 0 ? "at " : "near ") + Place(reader, damage.nFrame) +
                           ": the decoder says '" + damage.what + "'";
        // A recording that ended early gets neither ending: decoding does not go on there, and
        // AtEnd says how far it came.
        if (damage.nSkipped > 0)
            text += "; " + std::to_string(damage.nSkipped) +
                    " samples from there are read as silence, and decoding goes on";
        else if (!reader.EndedEarly())
            text += "; the decoder left out what it could not read, and decoding goes on";
        Note(text);
    }
}

void CReadNotes::AtEnd(const CRecordingReader& reader)
{
    AfterRead(reader);
    if (reader.NonFiniteSamples() > 0)
        Note(std::to_string(reader.NonFiniteSamples()) +
             " sample(s) that were not finite numbers read as 0");
    if (reader.EndedEarly())
        Note(reader.Name() + " ended early, after " + Place(reader, reader.SourceFramesRead()) +
             ": the decoder says '" + reader.EndedEarlyWhy() + "'; decoded what is there");
    // The total is DamageCount(), not the number of places told one by one, which may be smaller.
    if (reader.DamageCount() > 0)
        Note(std::to_string(reader.DamageCount()) + " damaged place(s) in " + reader.Name());
    // Zero missing samples stay unmentioned. At 8000 samples/s, 4000 missing ones put everything
    // after the damage 0.5 s too early.
    if (const uint64_t nMissing = reader.UndecodedFrames(); nMissing > 0)
        Note("the header of " + reader.Name() + " gives " + std::to_string(reader.SourceFrames()) +
             " samples; the decoder gave " + std::to_string(nMissing) +
             " fewer, so what came after the damage is stamped that much early");
}
