// dorvanefe-tape histogram TAPE [--from OFFSET] [--to OFFSET]: one line per pulse length that
// occurs with its count, the long pulses, then the caption the Tape Analysis page shows with
// the ROM loader's peaks and the speed deviation.
#include "tape/cli/tape_cli_histogram.h"

#include "common/cli_output.h"
#include "common/i18n.h"
#include "tape/cli/tape_cli.h"
#include "tape/tape_histogram.h"
#include "codec/tape_image_file.h"

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace
{

// A file offset in decimal, or in hex after "0x" (as a hex dump shows it).
std::optional<std::uint64_t> offset_value(std::string_view text)
{
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

int tape_cli_histogram(const cli_line &line)
{
    if (line.operands.size() != 1)
        return cli_misused(line, _("Name one tape: TAPE."));
    tape_offset_range range;
    const bool ranged = line.has("from") || line.has("to");
    for (const cli_line::given &option : line.options) {
        const auto offset = offset_value(option.value);
        if (!offset)
            return cli_misused(line, text_printf(_("%s needs a file offset, not '%s'."), option.spelled.c_str(),
                                                 option.value.c_str()));
        (option.name == "from" ? range.first : range.last) = *offset;
    }
    if (range.first > range.last)
        return cli_misused(line, text_printf(_("The range ends at offset %llu, before it starts at %llu."),
                                      static_cast<unsigned long long>(range.last),
                                      static_cast<unsigned long long>(range.first)));

    const std::string &path = line.operands.front();
    // The header is checked before the rest is read: a file that is no tape costs 20 bytes.
    tape_image_file file;
    switch (file.open(path)) {
    case tape_open_status::ok:
        break;
    case tape_open_status::cannot_read:
        return tape_cli_cannot_read(
            text_printf(_("Could not load data from file '%s':\n\n%s"), path.c_str(), file.reason().c_str()));
    case tape_open_status::too_short:
        return tape_cli_cannot_read(
            text_printf(_("The file '%s' is too short to hold the header of a tape image."), path.c_str()));
    case tape_open_status::not_a_tape:
    case tape_open_status::unknown_version:
    case tape_open_status::too_large:
        return tape_cli_cannot_read(file.message());
    }
    const std::span<const std::uint8_t> image = file.bytes();
    const tape_header &header = file.header();
    if (range.first >= image.size())
        return cli_fail(text_printf(
            _("The range starts at offset %llu, past the end of the tape (%llu bytes)."),
            static_cast<unsigned long long>(range.first), static_cast<unsigned long long>(image.size())));
    // The caption names the stretch that was counted: from the first pulse, up to the last byte.
    if (!line.has("from") && range.last >= tape_header_size)
        range.first = tape_header_size;
    range.last = std::min<std::uint64_t>(range.last, image.size() - 1);

    const tape_histogram histogram = tape_histogram_count(image, header, range);
    cli_output out;
    std::string &text = out.text();
    for (unsigned length = 0; length <= histogram_lengths; ++length)
        if (histogram.counts[length] != 0)
            text += text_printf("%3u  $%02X  %llu\n", length, length,
                               static_cast<unsigned long long>(histogram.counts[length]));
    if (histogram.long_pulses != 0)
        text += text_printf(_("long  %llu\n"), static_cast<unsigned long long>(histogram.long_pulses));
    if (histogram.overflows != 0)
        text += text_printf(_("overflows  %llu\n"), static_cast<unsigned long long>(histogram.overflows));
    text += '\n';
    const histogram_scope scope = ranged ? histogram_scope::offsets : histogram_scope::whole_image;
    for (const std::string &caption : tape_histogram_findings(histogram, header, scope, range).caption)
        text += caption + '\n';
    return out.finish();
}
