#!/usr/bin/python3
"""Makes what quorvane-size says of its options from one file per option, so that the
getopt_long table, the --help text and the manual page cannot drift apart.

Usage: generate_option_texts.py table OUTPUT.h USAGE_TEMPLATE OPTION_FILE...
       generate_option_texts.py manual OUTPUT.1 MANUAL_TEMPLATE OPTION_FILE...

An option file has a head of "Key: value" lines (a line that begins with a blank goes on
the one before it), a blank line, and then the option's paragraph of the manual page in roff.
  Long:  the long name, without "--" (required)
  Short: the one-letter form
  Value: the name of the value the option takes, as help and manual show it; none: a switch
  Help:  the option's help, one paragraph, wrapped here; a "quoted text" or a short
         (aside) is never broken
The options are listed in the order given. A template's line "@OPTIONS@" becomes the list.
"""

import re
import sys
import textwrap

KEYS = {"Long", "Short", "Value", "Help"}
HELP_WIDTH = 80
# Where the help's descriptions begin; a name that leaves no two blanks before it gets a
# line of its own.
HELP_COLUMN = 19
PLACEHOLDER = "@OPTIONS@"


def fail(source, problem):
    sys.exit(f"{source}: {problem}")


def read_head(source, lines):
    fields = {}
    key = None
    for line in lines:
        if line[:1].isspace():
            if key is None:
                fail(source, "a continued line before any key")
            fields[key] += " " + line.strip()
            continue
        key, colon, value = line.partition(":")
        if not colon or key not in KEYS:
            fail(source, f"not a known key: {line!r}")
        if key in fields:
            fail(source, f"{key} given twice")
        fields[key] = value.strip()
    return fields


def read_option(source):
    with open(source, encoding="utf-8") as file:
        text = file.read()
    head, blank, manual = text.partition("\n\n")
    fields = read_head(source, head.splitlines())
    if not re.fullmatch(r"[a-z][a-z0-9-]*", fields.get("Long", "")):
        fail(source, "Long must be a name of lower-case letters, digits and dashes")
    if "Short" in fields and not re.fullmatch(r"[A-Za-z]", fields["Short"]):
        fail(source, "Short must be one letter")
    if not fields.get("Help"):
        fail(source, "no Help")
    if not blank or not manual.strip():
        fail(source, "no paragraph for the manual page after the head")
    fields["Manual"] = manual.strip("\n")
    return fields


def read_options(sources):
    options = [read_option(source) for source in sources]
    for what in ("Long", "Short"):
        names = [option[what] for option in options if what in option]
        repeated = {name for name in names if names.count(name) > 1}
        if repeated:
            fail(sources[0], f"{what} names used twice: {sorted(repeated)}")
    return options


def fill_template(template, text):
    with open(template, encoding="utf-8") as file:
        parts = file.read().split(PLACEHOLDER + "\n")
    if len(parts) != 2:
        fail(template, f"needs one line {PLACEHOLDER}")
    return parts[0] + text + parts[1]


def write(output, text):
    with open(output, "w", encoding="utf-8") as file:
        file.write(text)


# --- the table and the --help text

def help_name(option):
    name = f"--{option['Long']}"
    if "Short" in option:
        name = f"-{option['Short']}, {name}"
    if "Value" in option:
        name += f" {option['Value']}"
    return "  " + name


def help_entry(option):
    # textwrap breaks only at ASCII blanks: the blanks of a quoted text or a short aside in
    # brackets ("(default 6)") become no-break spaces until it is wrapped.
    kept = re.sub(r'\([^()]{1,16}\)|"[^"]*"', lambda whole: whole.group(0).replace(" ", "\u00a0"),
                  option["Help"])
    name = help_name(option)
    indent = " " * HELP_COLUMN
    first = name.ljust(HELP_COLUMN) if len(name) + 2 <= HELP_COLUMN else indent
    lines = textwrap.wrap(kept, width=HELP_WIDTH, initial_indent=first, subsequent_indent=indent,
                          break_long_words=False, break_on_hyphens=False)
    if first == indent:
        lines.insert(0, name)
    return "".join(line.replace("\u00a0", " ") + "\n" for line in lines)


def cxx_string(text):
    escaped = text.replace("\\", "\\\\").replace('"', '\\"')
    return "\n".join(f'    "{line}\\n"' for line in escaped.splitlines())


def identifier(option):
    return "k" + "".join(part.capitalize() for part in option["Long"].split("-"))


def table(options, usage):
    # getopt_long returns the short form's letter, or for a long-only option a number past
    # every character.
    long_only = iter(range(256, 256 + len(options)))
    ids = [f"  {identifier(o)} = " + (f"'{o['Short']}'" if "Short" in o else str(next(long_only))) + ","
           for o in options]
    rows = [f'    {{"{o["Long"]}", {"required_argument" if "Value" in o else "no_argument"}, nullptr, '
            f"{identifier(o)}}},"
            for o in options]
    # The leading ':' makes a missing value ':' rather than '?', so the two complaints differ.
    letters = ":" + "".join(o["Short"] + (":" if "Value" in o else "") for o in options if "Short" in o)
    return "\n".join([
        "// Made by src/cli/options/generate_option_texts.py from src/cli/options; not to be edited.",
        "#pragma once",
        "",
        "#include <getopt.h>",
        "",
        "namespace CliOptionTable {",
        "",
        "enum OptionId : int {",
        *ids,
        "};",
        "",
        "inline constexpr option kOptions[] = {",
        *rows,
        "    {nullptr, 0, nullptr, 0},",
        "};",
        "",
        f'inline constexpr const char* kShortOptions = "{letters}";',
        "",
        "inline constexpr const char* kUsage =",
        cxx_string(usage) + ";",
        "",
        "}  // namespace CliOptionTable",
        "",
    ])


def make_table(output, template, options):
    usage = fill_template(template, "".join(help_entry(option) for option in options))
    write(output, table(options, usage))


# --- the manual page

def roff(text):
    return text.replace("\\", "\\e").replace("-", "\\-").replace('"', "\\(dq")


def manual_entry(option):
    name = roff(f"--{option['Long']}")
    value = f" \\fI{roff(option['Value'])}\\fP" if "Value" in option else ""
    if "Short" in option:
        tag = f'.BR {roff("-" + option["Short"])} ", " {name}' + (f' "{value}"' if value else "")
    elif value:
        tag = f'.BI {name} " {roff(option["Value"])}"'
    else:
        tag = f".B {name}"
    return f".TP\n{tag}\n{option['Manual']}\n"


def make_manual(output, template, options):
    write(output, fill_template(template, "".join(manual_entry(option) for option in options)))


def main():
    if len(sys.argv) < 5 or sys.argv[1] not in ("table", "manual"):
        sys.exit(__doc__)
    what, output, template, sources = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    options = read_options(sources)
    (make_table if what == "table" else make_manual)(output, template, options)


if __name__ == "__main__":
    main()
