"""The manual pages are the tools' reference: man shows every option that
--help names, and every fixed message text of the sources is in a page."""

import re
import shutil
import subprocess

import pytest

from conftest import SOURCE, missing_prerequisite

PAGES = SOURCE / "docs" / "man"

# The texts of the sources that are not messages, each a fragment as
# fixed_texts gives it.
NOT_MESSAGES = {
    # The report page's words (src/batch/html_report.cc).
    "Absolute error: 0", "and more. Signed error",
    "reconstruction minus ground truth). Grey levels on non-occluded "
    "pixels, red elsewhere; flat grey where the mask is 0.",
    "from the lowest to the highest finite ground-truth value of the scene "
    "(given with each scene); no value is white, as are values above the "
    "range: the holes image shows which is which.",
    "good or not covered", "no ground truth", "Comparison (bad above",
    "only the first bad", "only the second bad",
    "tick the blocks the summary shows and untick a key to hide its columns",
    "untick a key or a block to hide its columns",
    "Click a column header to sort", "click an image to open it full size.",
    "This run is not complete", "The marked scenes say which.",
    # The figures' axes (src/batch/figure_data.cc) and a Markdown table's
    # header (src/batch/result_tables.cc).
    "error x (pixels)", "fraction with error at most x", "| Method |",
    # Compile-time assertions.
    "the signal handler reads the slots without locks",
    "The compiler does not tell the byte order of the host.",
    # Checks behind the front ends' own, whose messages no user sees: the
    # library's checks of metric options and table digits that the tools
    # and the module have checked with messages of their own, and the
    # readers' checks of a signature that choosing the reader by the file's
    # first bytes has already made.
    "needs 1 to", "thresholds must be finite, not negative and strictly "
    "ascending", "percentiles must be above 0, below 100 and strictly "
    "ascending", "the maximum disparity must be above 0",
    "a table takes 0 to", "a table needs a value per column for each row, or none",
    "The file does not start with NumPy's magic string.",
    "The file does not start with a PNG signature.",
}

# Texts that only the Python module raises, in docs/python.md: its checks of
# a list of scene dicts and of the results given to to_latex and to_markdown,
# and those of arrays in a benchmark.
MODULE_TEXTS = {
    "the list holds no scene", "is not a finite number of at least 0",
    'the results hold no "', "the results' \"", '" lack a method of "methods"',
    '" lack a block or key of the table',
    "Cannot take the",
    'the results hold no "scenes"',
    "the results' \"scenes\" hold a scene without a name",
    "the results' scenes lack a block or key of their options",
    "the results' \"methods\" hold a name that is no text",
    '" lack a block or key of their options',
    "the results' \"paired\" hold a test without its methods",
}

# A string literal, a character literal or a comment, so that quotes in
# comments and characters are not taken for literals.
TOKEN = re.compile(r'"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'|//[^\n]*|/\*.*?\*/',
                   re.S)


def literals(source):
    """The string literals of a C++ source, those that follow each other
    with only blanks or comments between joined into one, as the compiler
    joins them."""
    joined = []
    end = None
    for token in TOKEN.finditer(source):
        if not token.group().startswith('"'):
            continue
        gap = source[end:token.start()] if end is not None else ";"
        if TOKEN.sub("", gap).strip():
            joined.append("")
        joined[-1] += token.group()[1:-1]
        end = token.end()
    return joined


def fixed_texts():
    """Every text fragment of three words or more in a string literal of
    src/, wherever it is kept, trimmed of the blanks and punctuation that
    join it to the values around it. Literals that hold a line feed are the
    usage texts and markup, which the option test covers; those with markup
    or a format are no messages either."""
    texts = {}
    for path in sorted((SOURCE / "src").rglob("*")):
        if path.suffix not in (".cc", ".h", ".inc", ".def"):
            continue
        for literal in literals(path.read_text()):
            if "\\n" in literal or re.search(r"[<>{}%]|\\x1b|\\033", literal):
                continue
            text = re.sub(r"\\([\\\"'])", r"\1", literal)
            text = " ".join(text.split()).strip(" ,;:(")
            if len(text.split()) >= 3:
                texts.setdefault(text, path.relative_to(SOURCE))
    return texts


def rendered(page):
    """The page as man shows it, on one line: groff without hyphenation on a
    line long enough that nothing breaks inside a text, blanks joined."""
    if not shutil.which("groff"):
        missing_prerequisite("no groff (Debian's groff-base; "
                             "scripts/install-deps installs it)")
    text = subprocess.run(
        ["groff", "-man", "-Tutf8", "-rLL=4000n", "-rHY=0", "-P-cbou",
         str(page)], capture_output=True, text=True, check=True).stdout
    for fancy, plain in (("\u2010", "-"), ("\u2212", "-"), ("\u2018", "'"),
                         ("\u2019", "'"), ("\u201c", '"'), ("\u201d", '"')):
        text = text.replace(fancy, plain)
    return text


def one_line(text):
    return " ".join(text.split())


def test_fixed_texts_are_found():
    texts = fixed_texts()
    for known in ("Not enough memory to evaluate the maps.",
                  "Cannot write the results to standard output.",
                  "Cannot read the manifest"):
        assert known in texts, known
    assert "error x (pixels)" in texts


def test_every_message_text_is_in_a_manual_page():
    pages = one_line(" ".join(rendered(p) for p in sorted(PAGES.glob("*.1"))))
    module = one_line((SOURCE / "docs" / "python.md").read_text())
    missing = []
    for text, path in fixed_texts().items():
        if text in NOT_MESSAGES:
            continue
        where = module if text in MODULE_TEXTS else pages
        if text not in where:
            missing.append(f"{path}: {text}")
    assert not missing, "not in a manual page:\n" + "\n".join(missing)


def test_the_lists_name_only_texts_of_the_sources():
    texts = fixed_texts()
    assert not (NOT_MESSAGES | MODULE_TEXTS) - set(texts)


def options_section(text):
    return text[text.index("\nOPTIONS\n"):text.index("\nOUTPUT\n")]


@pytest.mark.parametrize("tool", ["disparity-eval", "disparity-eval-batch"])
def test_man_shows_every_option_of_help(tool, batch_binary):
    binary = batch_binary.resolve().parent / tool
    usage = subprocess.run([str(binary), "--help"], capture_output=True,
                           text=True, check=True).stdout
    options = sorted(set(re.findall(r"--[a-z][a-z-]*", usage)))
    assert len(options) >= (2 if tool == "disparity-eval" else 30)
    section = options_section(rendered(PAGES / f"{tool}.1"))
    for option in options:
        assert re.search(rf"(?<![\w-]){option}(?![\w-])", section), option
