"""to_latex() and to_markdown(): the batch tool's --table on the module's
results and on the tool's own JSON, and what they refuse."""

import pytest

import disparity_eval as de
from conftest import SOURCE, read_json, run_batch

EXAMPLE = SOURCE / "examples" / "benchmark"


def tool_table(binary, tmp_path, manifest, name, *more):
    table = tmp_path / name
    run = run_batch(binary, "--manifest", manifest, "--table", table, *more)
    assert run.returncode == 0, run.stderr
    return table.read_text()


@pytest.mark.parametrize("name, write", [("t.tex", de.to_latex),
                                         ("t.md", de.to_markdown)])
def test_the_module_writes_the_tools_table(tmp_path, batch_binary, name, write):
    manifest = EXAMPLE / "manifest.tsv"
    results = de.evaluate_benchmark(manifest)
    assert write(results) == tool_table(batch_binary, tmp_path, manifest, name)
    options = dict(table_keys=["all.a99", "all.bad_0_5"], table_digits=4,
                   rank_by="all.rms")
    assert write(results, **options) == tool_table(
        batch_binary, tmp_path, manifest, name, "--table-keys",
        "all.a99,all.bad_0_5", "--table-digits", "4", "--rank-by", "all.rms")
    assert write(results, rank_by="all.rms") == tool_table(
        batch_binary, tmp_path, manifest, name, "--rank-by", "all.rms")


def test_two_methods_give_the_tools_table(tmp_path, batch_binary):
    manifest = EXAMPLE / "methods.tsv"
    json_path = tmp_path / "r.json"
    assert run_batch(batch_binary, "--manifest", manifest, "--json",
                     json_path).returncode == 0
    # The module's results and the tool's JSON read back alike.
    for results in [read_json(json_path), de.evaluate_benchmark(manifest)]:
        assert de.to_latex(results) == (
            EXAMPLE / "expected_table.tex").read_text()
        assert de.to_markdown(results) == (
            EXAMPLE / "expected_table.md").read_text()


@pytest.mark.parametrize("arguments, message", [
    (dict(table_keys="all.d1"), "table_keys takes BLOCK.KEY,... such as "
     "non_occluded.bad_2_0,non_occluded.coverage,non_occluded.avgerr,"
     "non_occluded.rms: all.d1"),
    (dict(table_keys=["all.rms", 3]), "table_keys takes"),
    (dict(table_digits=10), "table_digits takes a whole number from 0 to 9"),
    (dict(table_digits=True), "table_digits takes a whole number from 0 to 9"),
    (dict(table_digits=2.0), "table_digits takes a whole number from 0 to 9"),
    (dict(rank_by="all"), "rank_by takes BLOCK.KEY, such as "
     "non_occluded.bad_2_0: all"),
    (dict(pooled=True), "the results hold no \"pooled\""),
])
def test_wrong_arguments_are_refused(arguments, message):
    results = de.evaluate_benchmark(EXAMPLE / "manifest.tsv")
    with pytest.raises(ValueError, match="^" + message.replace("(", r"\(")
                       .replace(")", r"\)").replace(".", r"\.")):
        de.to_markdown(results, **arguments)


def test_results_a_table_cannot_show_are_refused():
    results = de.evaluate_benchmark(EXAMPLE / "manifest.tsv")
    named = dict(results, methods=["a\x1b[2J"],
                 weighted_mean={"a\x1b[2J": results["weighted_mean"]})
    with pytest.raises(ValueError, match="holds a control or invisible character"):
        de.to_latex(named)
    with pytest.raises(ValueError, match="no \"options\""):
        de.to_latex({"weighted_mean": None})
    with pytest.raises(ValueError, match="a value that evaluate_benchmark"):
        de.to_latex(dict(results, extra=object()))


def test_pooled_tables_show_the_pooled_values(tmp_path, batch_binary):
    manifest = EXAMPLE / "methods.tsv"
    json_path = tmp_path / "r.json"
    pooled = tool_table(batch_binary, tmp_path, manifest, "t.md", "--pooled",
                        "--json", json_path, "--table-digits", "6")
    results = read_json(json_path)
    assert de.to_markdown(results, pooled=True, table_digits=6) == pooled
    assert de.to_markdown(results, table_digits=6) != pooled
    # The first row's first value, in percent, is the JSON's pooled value.
    value = results["pooled"]["baseline"]["non_occluded"]["bad_2_0"]
    assert f"{100 * value:.6f}" in pooled.splitlines()[2]
