"""Exact evaluation of stereo disparity maps on numpy arrays.

The numbers and images of disparity-eval and disparity-eval-batch, bit for
bit, without files or processes: evaluate(), evaluate_batch() for a
validation loop's batches (numpy arrays or torch tensors), the PFM and PNG
files, the images as arrays, and whole benchmarks. See
help(disparity_eval.evaluate).
"""

from disparity_eval._core import (
    METRICS,
    PERCENTILES,
    THRESHOLDS,
    BatchResult,
    Benchmark,
    BenchmarkResult,
    Block,
    Result,
    __version__,
    absolute_error_image,
    bad_pixel_image,
    evaluate,
    evaluate_batch,
    evaluate_benchmark,
    ground_truth_image,
    images,
    metric_keys,
    read_mask,
    read_map,
    read_pfm,
    reconstruction_image,
    signed_error_image,
    to_dataframe,
    to_latex,
    to_markdown,
    write_map,
    write_pfm,
    write_png,
)

__all__ = [
    "METRICS",
    "PERCENTILES",
    "THRESHOLDS",
    "BatchResult",
    "Benchmark",
    "BenchmarkResult",
    "Block",
    "Result",
    "absolute_error_image",
    "bad_pixel_image",
    "evaluate",
    "evaluate_batch",
    "evaluate_benchmark",
    "ground_truth_image",
    "images",
    "metric_keys",
    "read_mask",
    "read_map",
    "read_pfm",
    "reconstruction_image",
    "signed_error_image",
    "to_dataframe",
    "to_latex",
    "to_markdown",
    "write_map",
    "write_pfm",
    "write_png",
]
