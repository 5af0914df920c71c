"""What editors and help() show, and that every example of the README and
of docs/ runs on the bundled examples and prints what it shows."""

import ast
import contextlib
import io
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest

import disparity_eval as de
from conftest import SOURCE, import_prerequisite


def test_help_explains_the_metrics():
    text = de.evaluate.__doc__
    for phrase in ("coverage", "bad_0_5", "avgerr", "rms", "a99",
                   "non_occluded", "-width to +width", "GIL", "ValueError",
                   "float32", "copy"):
        assert phrase in text, phrase
    for key in de.METRICS:
        assert getattr(de.Block, key).__doc__, key
    for name in de.__all__:
        assert getattr(de, name).__doc__, name


def test_stubs_name_every_public_function_and_class():
    stubs = ast.parse((SOURCE / "python" / "disparity_eval" / "__init__.pyi")
                      .read_text())
    named = {node.name for node in stubs.body
             if isinstance(node, (ast.FunctionDef, ast.ClassDef))}
    named |= {node.target.id for node in stubs.body
              if isinstance(node, ast.AnnAssign)}
    assert set(de.__all__) <= named
    block = next(node for node in stubs.body
                 if isinstance(node, ast.ClassDef) and node.name == "Block")
    assert [f.name for f in block.body if isinstance(f, ast.FunctionDef)
            ][:len(de.METRICS)] == list(de.METRICS)


def test_the_validation_loop_runs():
    """With torch's own tensors for the model's output and the data set's
    maps and masks, as a validation loop has them."""
    torch = import_prerequisite("torch", "python3-torch")
    document = (SOURCE / "docs" / "python.md").read_text()
    section = document[document.index("## A validation loop"):]
    example = re.search(r"```python\n(.*?)```", section, re.S).group(1)
    random = np.random.default_rng(0)
    truth = random.uniform(0, 50, (2, 3, 24, 32)).astype(np.float32)
    outputs = [torch.from_numpy(truth[i][:, None] + 0.3).requires_grad_()
               for i in range(2)]
    printed = []
    namespace = {
        "validation_set": [(None, None, torch.from_numpy(truth[0]),
                            torch.full((3, 24, 32), True)),
                           (None, None, torch.from_numpy(truth[1]), None)],
        "model": lambda left, right: outputs.pop(0),
        "print": printed.append,
    }
    exec(compile(example, "the validation loop", "exec"), namespace)
    assert printed == ["bad_1_0 0.0000  EPE over all pixels 0.300"] * 2


def test_the_further_blocks_example_runs():
    document = (SOURCE / "docs" / "python.md").read_text()
    section = document[document.index("## Further blocks"):]
    example = re.search(r"```python\n(.*?)```", section, re.S).group(1)
    random = np.random.default_rng(1)
    truth = random.uniform(0, 50, (24, 32)).astype(np.float32)
    namespace = {"de": de, "np": np, "truth": truth,
                 "prediction": truth + 0.3,
                 "mask": np.full(truth.shape, 255, np.uint8),
                 "sky_mask": random.choice(np.array([0, 255], np.uint8),
                                           truth.shape)}
    lines = example.splitlines()
    keys_line = next(line for line in lines if line.startswith("result.keys()"))
    exec(compile("\n".join(lines), "the further blocks", "exec"),
         namespace)
    shown = ast.literal_eval(keys_line.split("#", 1)[1].strip())
    assert eval(keys_line.split("#")[0], namespace) == shown
    assert namespace["result"].scale == 2


# The documents whose examples run: the README, CONTRIBUTING.md and docs/.
DOCUMENTS = ["README.md", "CONTRIBUTING.md"] + sorted(
    str(path.relative_to(SOURCE)) for path in (SOURCE / "docs").glob("*.md"))
NOT_RUN = re.compile(r"<!-- not run: [^>]+ -->")


class Block:
    """A fenced block of a document: its language (the fence's word), its
    code, its first line's number and whether the line before it marks it as
    not run."""

    def __init__(self, language, code, line, not_run):
        self.language, self.code, self.line = language, code, line
        self.not_run = not_run


def fenced_blocks(text):
    blocks = []
    lines = text.splitlines()
    index = 0
    while index < len(lines):
        fence = re.fullmatch(r"```(\w*)", lines[index])
        if not fence:
            index += 1
            continue
        end = lines.index("```", index + 1)
        before = lines[index - 1] if index else ""
        blocks.append(Block(fence.group(1), "\n".join(lines[index + 1:end]) + "\n",
                            index + 1, bool(NOT_RUN.fullmatch(before))))
        index = end + 1
    return blocks


def shown_values(code):
    """(expression, value) for each line EXPRESSION  # VALUE whose comment
    is a Python literal."""
    for node in ast.parse(code).body:
        if not isinstance(node, ast.Expr):
            continue
        line = code.splitlines()[node.end_lineno - 1]
        if "#" not in line:
            continue
        try:
            value = ast.literal_eval(line.split("#", 1)[1].strip())
        except (ValueError, SyntaxError):
            continue
        yield ast.get_source_segment(code, node), value


@pytest.fixture
def examples_copy(tmp_path, batch_binary, monkeypatch):
    """A folder holding a copy of examples/, as the checkout does, with both
    tools, the module and this interpreter first on PATH."""
    shutil.copytree(SOURCE / "examples", tmp_path / "examples")
    tools = Path(batch_binary).resolve().parent
    for tool in ("disparity-eval", "disparity-eval-batch"):
        if not (tools / tool).is_file():
            pytest.fail(f"no {tool} beside {batch_binary}")
    interpreter = tmp_path / "interpreter"
    interpreter.mkdir()
    (interpreter / "python3").symlink_to(sys.executable)
    module = Path(de.__file__).resolve().parents[1]
    monkeypatch.setenv("PATH", f"{tools}:{interpreter}:{os.environ['PATH']}")
    monkeypatch.setenv("PYTHONPATH", str(module))
    monkeypatch.setenv("PYTHONDONTWRITEBYTECODE", "1")
    monkeypatch.chdir(tmp_path)
    return tmp_path


def run_shell(block, folder, where):
    run = subprocess.run(["bash", "-e", "-o", "pipefail", "-c", block.code],
                         cwd=folder, capture_output=True, text=True,
                         check=False)
    assert run.returncode == 0, f"{where}: {run.stderr}"
    return run.stdout


def run_python(block, namespace, where):
    printed = io.StringIO()
    with contextlib.redirect_stdout(printed):
        exec(compile(block.code, where, "exec"), namespace)
        for expression, value in shown_values(block.code):
            assert eval(expression, namespace) == value, f"{where}: {expression}"
    return printed.getvalue()


@pytest.mark.parametrize("document", DOCUMENTS)
def test_every_example_runs_and_prints_what_it_shows(document, examples_copy):
    """Each sh block runs in bash in a copy of the checkout's examples, each
    python block in one namespace per document, in order; a text block right
    after one of them is part of what it printed. The blocks marked
    <!-- not run: WHY --> install, build or need the reader's own data."""
    blocks = fenced_blocks((SOURCE / document).read_text())
    namespace = {}
    printed = None
    ran = 0
    for block in blocks:
        where = f"{document}, line {block.line}"
        if block.language == "text" and printed is not None:
            assert block.code in printed, f"{where}: not printed"
        printed = None
        if block.not_run or block.language not in ("sh", "python"):
            continue
        if block.language == "sh":
            printed = run_shell(block, examples_copy, where)
        else:
            printed = run_python(block, namespace, where)
        ran += 1
    assert ran or all(b.not_run for b in blocks if b.language in ("sh", "python"))


def test_an_unmarked_block_is_a_shell_or_python_example_or_shown_text():
    """A fence without a word would be skipped in silence: every block says
    what it is, so that no command escapes the test above."""
    for document in DOCUMENTS:
        for block in fenced_blocks((SOURCE / document).read_text()):
            assert block.language, f"{document}, line {block.line}: no language"


def heading_anchors(text):
    """The anchors of a Markdown text's headings, as GitHub makes them:
    lower case, punctuation dropped, blanks as hyphens."""
    text = re.sub(r"```.*?```", "", text, flags=re.S)
    return {re.sub(r"[^\w\- ]", "", heading.strip().lower()).replace(" ", "-")
            for heading in re.findall(r"^#+ (.*)$", text, re.M)}


def test_every_link_between_the_documents_leads_somewhere():
    """Moving a section from one document to another leaves no link to a
    file or heading that is gone."""
    broken = []
    for document in DOCUMENTS:
        path = SOURCE / document
        text = re.sub(r"```.*?```", "", path.read_text(), flags=re.S)
        for link in re.findall(r"\]\(([^)\s]+)\)", text):
            if re.match(r"\w+://", link):
                continue
            name, _, anchor = link.partition("#")
            target = path.parent / name if name else path
            if not target.exists():
                broken.append(f"{document}: {link}")
            elif anchor and anchor not in heading_anchors(target.read_text()):
                broken.append(f"{document}: {link}")
    assert not broken, broken


def test_the_images_shown_are_those_the_example_scene_gives(tmp_path,
                                                            batch_binary):
    """The documents show the example scene's images from docs/images/: they
    are the bytes disparity-eval writes for it today (the report's picture
    is a screenshot and not among them)."""
    tool = Path(batch_binary).resolve().parent / "disparity-eval"
    scene = SOURCE / "examples" / "scene"
    subprocess.run([str(tool), str(scene / "reconstruction.pfm"),
                    str(scene / "ground_truth.pfm"), str(scene / "mask.png"),
                    str(tmp_path), "true"], check=True, capture_output=True)
    shown = set()
    for document in DOCUMENTS:
        shown |= set(re.findall(r"images/(\w+\.png)",
                                (SOURCE / document).read_text()))
    written = {path.name for path in tmp_path.iterdir()}
    assert shown - {"report.png"} <= written
    for name in sorted(shown & written):
        assert ((SOURCE / "docs" / "images" / name).read_bytes() ==
                (tmp_path / name).read_bytes()), name


def test_every_path_of_the_checkout_the_documents_name_is_there():
    """A path such as `src/io/byte_order.h` names a file of the checkout:
    a file moved or split leaves no stale name behind. A pattern
    (`expected_*`), a program built from a source of that name
    (`bench/make_big_report`) and a placeholder in capitals (`tests/LAYER/`)
    stand for the files they match."""
    folders = "src|tests|python|tools|bench|scripts|examples|docs|fuzz|cmake"
    stale = []
    for document in DOCUMENTS:
        text = (SOURCE / document).read_text()
        for path in set(re.findall(rf"`((?:{folders})/[^`\s]*)`", text)):
            if (SOURCE / path).exists() or list(SOURCE.glob(path)):
                continue
            if re.search(r"/[A-Z_]+(/|$)", path) or list(SOURCE.glob(path + ".*")):
                continue
            stale.append(f"{document}: {path}")
    assert not stale, stale
