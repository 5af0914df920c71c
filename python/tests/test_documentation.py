"""What editors and help() show, and the README's example."""

import ast
import re

import numpy as np

import disparity_eval as de
from conftest import SOURCE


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


def test_the_readme_validation_loop_runs():
    readme = (SOURCE / "README.md").read_text()
    section = readme[readme.index("## From Python"):]
    example = re.search(r"```python\n(.*?)```", section, re.S).group(1)
    random = np.random.default_rng(0)
    truth = random.uniform(0, 50, (3, 24, 32)).astype(np.float32)
    batches = [(truth[i] + 0.3, truth[i], np.full((24, 32), 255, np.uint8))
               for i in range(3)]
    printed = []
    namespace = {
        "validation_set": [(None, None, t, m) for _, t, m in batches],
        "model": lambda left, right: FakeTensor(batches.pop(0)[0]),
        "print": printed.append,
    }
    exec(compile(example, "the README's validation loop", "exec"), namespace)
    assert printed and "bad_1_0" in printed[0]


class FakeTensor:
    """Stands for a torch tensor: the example calls .detach().cpu().numpy()."""

    def __init__(self, array):
        self.array = array

    def detach(self):
        return self

    def cpu(self):
        return self

    def numpy(self):
        return self.array


def test_the_readme_further_blocks_example_runs():
    readme = (SOURCE / "README.md").read_text()
    section = readme[readme.index("**Further blocks.**"):]
    example = re.search(r"```python\n(.*?)```", section, re.S).group(1)
    random = np.random.default_rng(1)
    truth = random.uniform(0, 50, (24, 32)).astype(np.float32)
    namespace = {"de": de, "truth": truth,
                 "half_size_prediction": truth[::2, ::2] / 2 + 0.3,
                 "mask": np.full(truth.shape, 255, np.uint8),
                 "sky_mask": random.choice(np.array([0, 255], np.uint8),
                                           truth.shape)}
    lines = example.splitlines()
    keys_line = next(line for line in lines if line.startswith("result.keys()"))
    exec(compile("\n".join(lines), "the README's further blocks", "exec"),
         namespace)
    shown = ast.literal_eval(keys_line.split("#", 1)[1].strip())
    assert eval(keys_line.split("#")[0], namespace) == shown
    assert namespace["result"].scale == 2
