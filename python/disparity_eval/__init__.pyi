"""Type stubs of disparity_eval: exact evaluation of stereo disparity maps."""

import os
from typing import (Any, Callable, Dict, Iterable, List, Mapping, Optional,
                    Protocol, Sequence, Tuple, Union)

import numpy as np
import numpy.typing as npt

__version__: str

# The default error thresholds of the bad-pixel fractions and images.
THRESHOLDS: Tuple[float, float, float, float]
# The default percentiles of the absolute error.
PERCENTILES: Tuple[float, float, float, float]
# The eleven report keys of a block with the default options, in order.
METRICS: Tuple[str, ...]

Path = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]

class SupportsDLPack(Protocol):
    """A tensor such as torch's: read through numpy.from_dlpack, on the CPU."""

    def __dlpack__(self, stream: Any = ...) -> Any: ...
    def __dlpack_device__(self) -> Tuple[int, int]: ...

# A 2-D map: float32 in C order is read in place, anything else numpy turns
# into float32 is converted first. A CPU tensor is read in place when
# float32 in C order (through .detach() when it requires grad).
MapLike = Union[npt.ArrayLike, SupportsDLPack]
# A 2-D mask: uint8 (255 non-occluded) or bool (True meaning 255), or such a
# tensor.
MaskLike = Union[npt.ArrayLike, SupportsDLPack]
BlockDict = Dict[str, float]
Numbers = Iterable[float]

class Block:
    """The metrics of one block: the eleven of METRICS, or metric_keys()."""

    @property
    def coverage(self) -> float: ...
    @property
    def bad_0_5(self) -> float: ...
    @property
    def bad_1_0(self) -> float: ...
    @property
    def bad_2_0(self) -> float: ...
    @property
    def bad_4_0(self) -> float: ...
    @property
    def avgerr(self) -> float: ...
    @property
    def rms(self) -> float: ...
    @property
    def a50(self) -> float: ...
    @property
    def a90(self) -> float: ...
    @property
    def a95(self) -> float: ...
    @property
    def a99(self) -> float: ...
    @property
    def d1(self) -> float: ...
    def __getattr__(self, name: str) -> float: ...
    def __getitem__(self, key: str) -> float: ...
    def __contains__(self, key: object) -> bool: ...
    def keys(self) -> List[str]: ...
    def to_dict(self) -> BlockDict: ...
    @property
    def counts(self) -> Dict[str, int]: ...

class Result:
    """The blocks of an evaluation: the two of the map as given, and the
    batch tool's further blocks by name ("filled.all", "sky"). Only in a
    BatchResult's mean or pooled values, a block without a pixel in any
    sample is None."""

    @property
    def non_occluded(self) -> Block: ...
    @property
    def all(self) -> Block: ...
    @property
    def scale(self) -> Optional[int]: ...
    @property
    def density(self) -> Optional[float]: ...
    def __getitem__(self, key: str) -> Block: ...
    def __contains__(self, key: object) -> bool: ...
    def keys(self) -> List[str]: ...
    def to_dict(self) -> Dict[str, Any]: ...
    def _repr_html_(self) -> str: ...

class BatchResult:
    """What evaluate_batch returns: a Result per sample, their mean and the
    values over all pixels of the batch."""

    @property
    def samples(self) -> Tuple[Result, ...]: ...
    @property
    def mean(self) -> Result: ...
    @property
    def pooled(self) -> Result: ...
    def __len__(self) -> int: ...
    def to_dict(self) -> Dict[str, Any]: ...
    def _repr_html_(self) -> str: ...

class BenchmarkResult(Dict[str, Any]):
    """What evaluate_benchmark() and Benchmark.result() return: the batch
    tool's JSON as a dict, whose repr() is a table of the means."""

    def _repr_html_(self) -> Optional[str]: ...

# Several maps: an array or tensor of shape (B, H, W) or (B, 1, H, W), or a
# list or tuple of 2-D maps.
MapBatchLike = Union[MapLike, Sequence[MapLike]]
# Masks: one for all, a (B, H, W) or (B, 1, H, W) array or tensor, or a
# list or tuple of masks or None.
MaskBatchLike = Union[MaskLike, Sequence[Optional[MaskLike]]]

def evaluate_batch(
    reconstructions: MapBatchLike,
    ground_truths: MapBatchLike,
    masks: Optional[MaskBatchLike] = None,
    *,
    threads: int = 1,
    thresholds: Optional[Numbers] = None,
    percentiles: Optional[Numbers] = None,
    outlier_rate: bool = False,
    max_disparity: Optional[float] = None,
    ground_truth_invalid: Optional[float] = None,
    dense: bool = False,
) -> BatchResult: ...
def evaluate(
    reconstruction: MapLike,
    ground_truth: MapLike,
    mask: Optional[MaskLike] = None,
    *,
    threads: int = 1,
    thresholds: Optional[Numbers] = None,
    percentiles: Optional[Numbers] = None,
    outlier_rate: bool = False,
    max_disparity: Optional[float] = None,
    fill_holes: bool = False,
    regions: Optional[Mapping[str, MaskLike]] = None,
    disparity_bins: Optional[Numbers] = None,
    scaled_reconstruction: bool = False,
    ground_truth_invalid: Optional[float] = None,
    dense: bool = False,
) -> Result: ...
def metric_keys(
    thresholds: Optional[Numbers] = None,
    percentiles: Optional[Numbers] = None,
    outlier_rate: bool = False,
    dense: bool = False,
) -> List[str]: ...
class _TableOfMeans(Protocol):
    """to_latex and to_markdown: the same arguments, one format each."""

    def __call__(
        self,
        results: Mapping[str, Any],
        *,
        table_keys: Union[None, str, Sequence[str]] = None,
        table_digits: int = 2,
        rank_by: Optional[str] = None,
        pooled: bool = False,
    ) -> str: ...

to_latex: _TableOfMeans
to_markdown: _TableOfMeans
def to_dataframe(result: Union[Result, Mapping[str, Any]]) -> Any: ...
def read_map(path: Path) -> npt.NDArray[np.float32]: ...
def read_pfm(path: Path) -> npt.NDArray[np.float32]: ...
def write_pfm(path: Path, array: MapLike, *, big_endian: bool = False) -> None: ...
def write_map(
    path: Path,
    array: MapLike,
    *,
    format: Optional[str] = None,
    big_endian: bool = False,
) -> None: ...
def read_mask(path: Path) -> npt.NDArray[np.uint8]: ...
def write_png(path: Path, image: npt.ArrayLike) -> None: ...
def reconstruction_image(
    reconstruction: MapLike, ground_truth: MapLike
) -> npt.NDArray[np.uint8]: ...
def ground_truth_image(ground_truth: MapLike) -> npt.NDArray[np.uint8]: ...
def bad_pixel_image(
    reconstruction: MapLike,
    ground_truth: MapLike,
    mask: MaskLike,
    threshold: float = 1.0,
    *,
    max_disparity: Optional[float] = None,
) -> npt.NDArray[np.uint8]: ...
class _ErrorImage(Protocol):
    """absolute_error_image and signed_error_image: the same arguments."""

    def __call__(
        self,
        reconstruction: MapLike,
        ground_truth: MapLike,
        mask: MaskLike,
        *,
        max_disparity: Optional[float] = None,
    ) -> npt.NDArray[np.uint8]: ...

absolute_error_image: _ErrorImage
signed_error_image: _ErrorImage
def images(
    reconstruction: MapLike,
    ground_truth: MapLike,
    mask: MaskLike,
    *,
    thresholds: Optional[Numbers] = None,
    max_disparity: Optional[float] = None,
) -> Dict[str, npt.NDArray[np.uint8]]: ...
def evaluate_benchmark(
    scenes: Union[Path, Iterable[Mapping[str, Any]]],
    *,
    jobs: Optional[int] = None,
    thresholds: Optional[Numbers] = None,
    percentiles: Optional[Numbers] = None,
    outlier_rate: bool = False,
    max_disparity: Optional[float] = None,
    scaled_reconstructions: bool = False,
    fill_holes: bool = False,
    disparity_bins: Optional[Numbers] = None,
    error_curves: bool = False,
    max_pixels: Optional[int] = None,
    progress: Optional[Callable[[int, int, str], Any]] = None,
    rank_by: Optional[str] = None,
    paired: bool = False,
    ground_truth_invalid: Optional[float] = None,
    pooled: bool = False,
    dense: bool = False,
) -> BenchmarkResult: ...

class Benchmark:
    """A benchmark built one scene at a time; result() is what
    evaluate_benchmark() returns for the same scenes."""

    def __init__(
        self,
        *,
        thresholds: Optional[Numbers] = None,
        percentiles: Optional[Numbers] = None,
        outlier_rate: bool = False,
        max_disparity: Optional[float] = None,
        scaled_reconstructions: bool = False,
        fill_holes: bool = False,
        disparity_bins: Optional[Numbers] = None,
        max_pixels: Optional[int] = None,
        ground_truth_invalid: Optional[float] = None,
        dense: bool = False,
        error_curves: bool = False,
        pooled: bool = False,
        pooled_percentiles: bool = True,
    ) -> None: ...
    def add(
        self,
        scene: str,
        reconstruction: Union[MapLike, Path],
        ground_truth: Union[MapLike, Path],
        mask: Union[None, MaskLike, Path] = None,
        *,
        method: Optional[str] = None,
        weight: Union[float, str] = 1,
        regions: Optional[Mapping[str, Union[MaskLike, Path]]] = None,
        runtime: Union[None, float, Path] = None,
    ) -> None: ...
    def result(self) -> BenchmarkResult: ...
    def to_json(self, path: Path) -> None: ...
    def __len__(self) -> int: ...
