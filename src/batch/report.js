(function () {
'use strict';
var data = JSON.parse(document.getElementById('report-data').textContent);
var methods = data.methods, keys = data.keys, blocks = data.blocks;
var fields = data.fields;
var many = methods.length > 1;
var palette = ['#1f77b4', '#d62728', '#2ca02c', '#9467bd', '#ff7f0e',
               '#17becf', '#8c564b', '#e377c2', '#7f7f7f', '#bcbd22'];
var SVG = 'http://www.w3.org/2000/svg';
// The blocks the summary and the ranking show, in the order of the
// layout; at first the first two, all that a run without further blocks
// has. The scenes' own sections show every block.
var chosen = blocks.length > 1 ? [0, 1] : [0];

// Names and messages reach the page only as text, never as markup.
function el(tag, attributes, text) {
  var e = document.createElement(tag);
  for (var name in attributes) e.setAttribute(name, attributes[name]);
  if (text !== undefined) e.textContent = text;
  return e;
}
function svgEl(tag, attributes) {
  var e = document.createElementNS(SVG, tag);
  for (var name in attributes) e.setAttribute(name, attributes[name]);
  return e;
}
function color(m) { return palette[m % palette.length]; }

// Six significant digits, as the tool prints its numbers (C's %g); null
// stands for infinity.
function trimZeros(text) {
  return text.indexOf('.') < 0 ? text : text.replace(/0+$/, '').replace(/\.$/, '');
}
function formatNumber(v) {
  // A mean over no scene (a block without pixels in every one) has none.
  if (v === undefined) return '-';
  if (v === null) return 'inf';
  if (v === 0) return '0';
  var parts = v.toExponential(5).split('e');
  var exponent = parseInt(parts[1], 10);
  if (exponent < -4 || exponent >= 6) {
    var size = Math.abs(exponent);
    return trimZeros(parts[0]) + 'e' + (exponent < 0 ? '-' : '+') +
        (size < 10 ? '0' : '') + size;
  }
  return trimZeros(v.toFixed(5 - exponent));
}
function sortValue(v) { return v === null ? Infinity : v; }
// Whether a is strictly better than b when higher values are (or, for a
// field of which neither is, when lower ones are, so that it still sorts);
// infinity is worst.
function isBetterBy(a, b, higher) {
  a = sortValue(a); b = sortValue(b);
  if ((a === Infinity) !== (b === Infinity)) return b === Infinity;
  return higher ? a > b : a < b;
}
function isBetter(a, b, k) { return isBetterBy(a, b, keys[k].higher); }
// Whether the page marks the best and worst values of field f.
function isMarked(f) { return fields[f].higher !== null; }
function columnKey(b, k) { return blocks[b].id + '_' + keys[k].key; }
// The value of field f of a run, or of a method's means (which have no
// scale: undefined).
function fieldValue(owner, f) { return owner[fields[f].key]; }
function fieldText(owner, f) {
  var v = fieldValue(owner, f);
  return v === undefined ? '-' : formatNumber(v);
}

// The runs of a scene that were evaluated, with their method's index.
function okRuns(scene) {
  var runs = [];
  scene.runs.forEach(function (run, m) {
    if (run && run.ok) runs.push({run: run, m: m});
  });
  return runs;
}

// ---- The ranking, with several methods: a row per key of each block
// shown.
function fillRanking() {
  var body = document.getElementById('ranking-body');
  if (!body) return;
  var ranking = data.ranking;
  body.textContent = '';
  chosen.forEach(function (b) {
    keys.forEach(function (key, k) {
      var row = b * keys.length + k;
      var tr = body.appendChild(el('tr'));
      tr.appendChild(el('td', {'class': 'name'}, blocks[b].name + '.' + key.key));
      methods.forEach(function (name, m) {
        var rank = ranking.ranks[row][m], means = data.means[m];
        var text = rank === 0 ? '-' :
            formatNumber(means.values[b][k]) + ' (' + rank + ')';
        tr.appendChild(el('td', rank === 1 ? {'class': 'best'} : {}, text));
      });
      // Each method's pooled mean, which is not ranked.
      if (hasPooled()) {
        methods.forEach(function (name, m) {
          var means = data.means[m];
          tr.appendChild(el('td', {'class': 'pooled'},
              means && means.pooled ? formatNumber(means.pooled[b][k]) : '-'));
        });
      }
    });
  });
  var wins = body.appendChild(el('tr'));
  wins.appendChild(el('td', {'class': 'name'}, 'best on scenes (' + ranking.by + ')'));
  methods.forEach(function (name, m) {
    var count = 0;
    ranking.best.forEach(function (best) { if (best.indexOf(m) >= 0) ++count; });
    wins.appendChild(el('td', {}, String(count)));
  });
  if (hasPooled()) methods.forEach(function () { wins.appendChild(el('td')); });
}
// Whether the run has pooled means (--pooled).
function hasPooled() {
  return data.means.some(function (means) { return means && means.pooled; });
}
function buildRanking() {
  var place = document.getElementById('ranking');
  if (!many) { place.remove(); return; }
  var ranking = data.ranking;
  place.appendChild(el('h2', {}, 'Ranking'));
  var table = el('table', {id: 'ranking-table'});
  var head = el('tr');
  head.appendChild(el('th', {'class': 'name'}, 'key'));
  methods.forEach(function (name) { head.appendChild(el('th', {}, name)); });
  if (hasPooled()) {
    methods.forEach(function (name) {
      head.appendChild(el('th', {'class': 'pooled'}, name + ', pooled'));
    });
  }
  table.appendChild(el('thead')).appendChild(head);
  table.appendChild(el('tbody', {id: 'ranking-body'}));
  place.appendChild(table);
  fillRanking();
  if (!ranking.shares) {
    place.appendChild(el('p', {'class': 'note'},
        'The methods were not evaluated on the same scenes (' +
        methods.map(function (name, m) {
          return name + ': ' + ranking.counts[m] + ' of ' + ranking.scenes;
        }).join(', ') + '), so their means are not over the same scenes.'));
  }
  if (data.paired) buildPaired(place);
}
// The paired tests, a row per pair: whether a lead is more than the
// scenes' noise.
function buildPaired(place) {
  var pairs = data.paired;
  if (!pairs.length) return;
  place.appendChild(el('h3', {}, 'Paired by ' + pairs[0].by + ' (A \u2212 B)'));
  var table = el('table', {id: 'paired-table'});
  var head = el('tr');
  ['A', 'B', 'scenes', 'left out', 'mean difference', '95 % interval',
   'A better', 'B better', 'sign test p'].forEach(function (text) {
    head.appendChild(el('th', {}, text));
  });
  table.appendChild(el('thead')).appendChild(head);
  var body = table.appendChild(el('tbody'));
  pairs.forEach(function (pair) {
    var has = pair.scenes > 0;
    var cells = [pair.a, pair.b, String(pair.scenes), String(pair.left_out),
                 has ? formatNumber(pair.mean_difference) : '-',
                 has ? formatNumber(pair.interval[0]) + ' to ' +
                       formatNumber(pair.interval[1]) : '-',
                 String(pair.wins_a), String(pair.wins_b),
                 formatNumber(pair.p_value)];
    var tr = body.appendChild(el('tr'));
    cells.forEach(function (text, c) {
      tr.appendChild(el('td', c < 2 ? {'class': 'name'} : {}, text));
    });
  });
  place.appendChild(table);
}

// ---- The summary table. Its scenes are shown a chunk at a time, in the
// current order, so that thousands of scenes cost the page only the rows
// on the screen, and a sort only the rows it shows. Its columns are the
// fields, a block's name and its keys, a row per block chosen; a new
// choice builds the rows on the screen again.
var groups = [], order = [], shown = 0, makeGroupBody, buildColumns;
var kRowChunk = 50;
function showRows(count) {
  var table = document.getElementById('summary');
  var fragment = document.createDocumentFragment();
  count = Math.min(count, order.length);
  for (; shown < count; ++shown) {
    var group = order[shown];
    if (!group.body) group.body = makeGroupBody(group);
    fragment.appendChild(group.body);
  }
  table.insertBefore(fragment, table.tFoot);
  var more = document.getElementById('summary-more');
  more.firstChild.textContent = shown < order.length ?
      shown + ' of ' + order.length + ' scenes shown; more follow as you scroll ' : '';
  more.lastChild.hidden = shown >= order.length;
}
// Shows again as many rows as are shown, from the start of the order;
// with `rebuilt` set, in rows made anew.
function redrawRows(rebuilt) {
  var table = document.getElementById('summary');
  var count = Math.max(shown, Math.min(kRowChunk, order.length));
  groups.forEach(function (group) {
    if (group.body && group.body.parentNode) table.removeChild(group.body);
    if (rebuilt) group.body = null;
  });
  shown = 0;
  showRows(count);
}
// The blocks shown, each a row of every run; a lone -1 when none is,
// so that the scenes still have a row.
function shownBlocks() { return chosen.length ? chosen : [-1]; }
function chooseBlocks(list) {
  chosen = list;
  document.querySelectorAll('input[data-block]').forEach(function (box) {
    box.checked = chosen.indexOf(parseInt(box.getAttribute('data-block'), 10)) >= 0;
  });
  buildColumns();
  fillRanking();
  redrawRows(true);
}
var hidden = {};
function updateHidden() {
  var rules = [];
  for (var name in hidden) if (hidden[name]) rules.push('.' + name + '{display:none}');
  document.getElementById('hidden-columns').textContent = rules.join('\n');
}
function checkBox(parent, text, checked, attributes, change) {
  var label = parent.appendChild(el('label'));
  attributes.type = 'checkbox';
  var box = label.appendChild(el('input', attributes));
  box.checked = checked;
  box.addEventListener('change', function () { change(box); });
  label.appendChild(document.createTextNode(' ' + text));
}
// A tick box per block chooses the blocks shown: with only the two of a
// run without further blocks among the keys' boxes, else on lines of their
// own, one per group of blocks ("filled.all": "filled"). A key's box hides
// its columns.
function buildColumnChooser(place) {
  var boxes = place.appendChild(el('div', {id: 'blocks'}));
  var chooser = place.appendChild(el('div', {id: 'columns'}));
  chooser.appendChild(document.createTextNode('Columns: '));
  var lines = {};
  function lineOf(block) {
    if (blocks.length <= 2) return chooser;
    var dot = block.name.indexOf('.');
    var group = dot < 0 ? '' : block.name.slice(0, dot);
    if (!lines[group]) {
      lines[group] = boxes.appendChild(el('div', {},
          'Blocks' + (group ? ', ' + group : '') + ': '));
    }
    return lines[group];
  }
  if (blocks.length <= 2) boxes.remove();
  blocks.forEach(function (block, b) {
    checkBox(lineOf(block), block.heading, chosen.indexOf(b) >= 0, {'data-block': b}, function () {
      var list = [];
      document.querySelectorAll('input[data-block]').forEach(function (box) {
        if (box.checked) list.push(parseInt(box.getAttribute('data-block'), 10));
      });
      chooseBlocks(list);
    });
  });
  keys.forEach(function (key) {
    var name = 'k-' + key.key;
    checkBox(chooser, key.key, true, {'data-hides': name}, function (box) {
      hidden[name] = !box.checked;
      updateHidden();
    });
  });
}
function metricCell(value, b, k) {
  return el('td', {'class': 'b-' + blocks[b].id + ' k-' + keys[k].key},
            formatNumber(value));
}
// The best (or with `worst` set the worst) value of each block's keys and
// of each field among `runs`, undefined where there is none; the fields
// follow the keys.
function extremes(runs, worst) {
  var count = blocks.length * keys.length, values = [];
  for (var c = 0; c < count + fields.length; ++c) values.push(undefined);
  runs.forEach(function (run) {
    for (var c = 0; c < count; ++c) {
      var k = c % keys.length, v = run.values[Math.floor(c / keys.length)][k];
      var current = values[c];
      if (current === undefined ||
          (worst ? isBetter(current, v, k) : isBetter(v, current, k))) values[c] = v;
    }
    fields.forEach(function (field, f) {
      var v = fieldValue(run, f), current = values[count + f];
      if (current === undefined || (worst ? isBetterBy(current, v, field.higher) :
                                            isBetterBy(v, current, field.higher))) {
        values[count + f] = v;
      }
    });
  });
  return values;
}
function buildSummary() {
  var place = document.getElementById('summary-section');
  place.appendChild(el('h2', {}, 'Summary'));
  document.head.appendChild(el('style', {id: 'hidden-columns'}));
  buildColumnChooser(place);
  var wrap = place.appendChild(el('div', {id: 'summary-wrap'}));
  var table = wrap.appendChild(el('table', {id: 'summary'}));
  var head = table.appendChild(el('thead'));
  var foot = el('tfoot');
  var fieldStart = blocks.length * keys.length;
  // With one method the worst value of each column is marked; with several
  // the best of each scene.
  var worst = [];
  if (!many) {
    var runs = [];
    data.scenes.forEach(function (scene) {
      okRuns(scene).forEach(function (r) { runs.push(r.run); });
    });
    worst = extremes(runs, true);
  }
  data.scenes.forEach(function (scene, s) {
    var ok = okRuns(scene);
    var best = extremes(ok.map(function (r) { return r.run; }), false);
    groups.push({index: s, scene: scene, best: best, ok: ok.length > 0,
                 body: null});
  });
  // The blocks wrap under each other: a header row per block shown, and
  // per run a row per block, so the table is as wide as one block's keys
  // whatever the number of blocks, and fits a window of 1400 px.
  buildColumns = function () {
    head.textContent = '';
    var span = shownBlocks().length;
    shownBlocks().forEach(function (b, index) {
      var tr = head.appendChild(el('tr'));
      if (index === 0) {
        tr.appendChild(el('th', {rowspan: span, 'data-key': 'scene', 'class': 'name'}, 'Scene'));
        if (many) tr.appendChild(el('th', {rowspan: span, 'class': 'name'}, 'Method'));
        tr.appendChild(el('th', {rowspan: span, 'data-key': 'weight'}, 'Weight'));
        fields.forEach(function (field) {
          tr.appendChild(el('th', {rowspan: span, 'data-key': field.key}, field.key));
        });
      }
      if (b < 0) return;
      var block = blocks[b];
      tr.appendChild(el('th', {id: 'head-' + block.id, 'class': 'name block b-' + block.id},
                        block.heading));
      keys.forEach(function (key, k) {
        tr.appendChild(el('th', {'data-key': columnKey(b, k),
            'class': 'b-' + block.id + ' k-' + key.key}, key.key));
      });
    });
    foot.textContent = '';
    methods.forEach(function (name, m) {
      var means = data.means[m];
      if (!means) return;
      shownBlocks().forEach(function (b, index) {
        var tr = foot.appendChild(el('tr', index ? {} : {'data-method': name}));
        if (index === 0) {
          tr.appendChild(el('td', {'class': 'name', rowspan: span}, 'weighted mean'));
          if (many) tr.appendChild(el('td', {'class': 'name', rowspan: span}, name));
          tr.appendChild(el('td', {rowspan: span}));
          fields.forEach(function (field, f) {
            tr.appendChild(el('td', {rowspan: span}, fieldText(means, f)));
          });
        }
        if (b < 0) return;
        tr.appendChild(el('td', {'class': 'name block'}, blocks[b].heading));
        keys.forEach(function (key, k) {
          tr.appendChild(metricCell(means.values[b][k], b, k));
        });
      });
      // The pooled means (--pooled): over all pixels, no weight or field.
      if (!means.pooled) return;
      var pooled = foot.appendChild(el('tr'));
      pooled.appendChild(el('td', {'class': 'name'}, 'pooled mean'));
      if (many) pooled.appendChild(el('td', {'class': 'name'}, name));
      pooled.appendChild(el('td'));
      fields.forEach(function () { pooled.appendChild(el('td', {}, '-')); });
      shownColumns().forEach(function (column) {
        pooled.appendChild(metricCell(means.pooled[column.b][column.k], column.b, column.k));
      });
    });
    updateHidden();
  };
  makeGroupBody = function (group) {
    var scene = group.scene, ok = okRuns(scene);
    var span = shownBlocks().length;
    var body = el('tbody', {'class': 'group'});
    var runs = [];
    scene.runs.forEach(function (run, m) { if (run) runs.push({run: run, m: m}); });
    var rows = 0;
    runs.forEach(function (r) { rows += r.run.ok ? span : 1; });
    function mark(cell, v, c, marked) {
      if (!marked) return;
      if (!many && v === worst[c]) cell.classList.add('worst');
      if (many && ok.length > 1 && v === group.best[c]) cell.classList.add('best');
    }
    runs.forEach(function (r, index) {
      var tr = body.appendChild(el('tr', {
        'class': r.run.ok ? 'scene' : 'scene failed', 'data-scene': scene.name}));
      if (many) tr.setAttribute('data-method', methods[r.m]);
      var runRows = r.run.ok ? span : 1;
      if (index === 0) {
        var name = tr.appendChild(el('td', {'class': 'name', rowspan: rows}));
        if (ok.length) {
          name.appendChild(el('a', {href: '#scene-' + group.index}, scene.name));
        } else {
          name.textContent = scene.name;
        }
      }
      if (many) tr.appendChild(el('td', {'class': 'name', rowspan: runRows}, methods[r.m]));
      if (index === 0) {
        tr.appendChild(el('td', {rowspan: rows}, formatNumber(scene.weight)));
      }
      if (!r.run.ok) {
        tr.appendChild(el('td', {'class': 'message', colspan: fields.length + 1 + keys.length},
                          'failed: ' + r.run.messages.join(' ')));
        return;
      }
      fields.forEach(function (field, f) {
        var v = fieldValue(r.run, f);
        mark(tr.appendChild(el('td', {rowspan: runRows}, formatNumber(v))), v,
             fieldStart + f, isMarked(f));
      });
      shownBlocks().forEach(function (b, row) {
        if (row > 0) tr = body.appendChild(el('tr', {'class': 'block-row'}));
        if (b < 0) return;
        tr.appendChild(el('td', {'class': 'name block'}, blocks[b].heading));
        keys.forEach(function (key, k) {
          var v = r.run.values[b][k];
          mark(tr.appendChild(metricCell(v, b, k)), v, b * keys.length + k, true);
        });
      });
    });
    return body;
  };
  buildColumns();
  order = groups.slice();
  var more = place.appendChild(el('p', {id: 'summary-more'}));
  var all = el('button', {type: 'button'}, 'show all');
  all.addEventListener('click', function () { showRows(order.length); });
  more.appendChild(document.createTextNode(''));
  more.appendChild(all);
  table.appendChild(foot);
  showRows(kRowChunk);
  // More rows as the end of the table comes near the screen.
  new IntersectionObserver(function (entries) {
    if (entries[0].isIntersecting) showRows(shown + kRowChunk);
  }, {rootMargin: '600px 0px'}).observe(more);
  head.addEventListener('click', function (event) {
    var th = event.target.closest('th[data-key]');
    if (!th) return;
    var key = th.getAttribute('data-key');
    sortBy(key, table.getAttribute('data-sorted') === key);
  });
}

// Sorts the scenes by a column (with several methods by the best value of
// each scene), keeping scenes without an evaluated run last. A column of a
// block not shown shows its block.
function sortBy(key, descending) {
  var column = -1;
  blocks.forEach(function (block, b) {
    keys.forEach(function (k2, k) { if (columnKey(b, k) === key) column = b * keys.length + k; });
  });
  fields.forEach(function (field, f) {
    if (field.key === key) column = blocks.length * keys.length + f;
  });
  if (column < 0 && key !== 'scene' && key !== 'weight') return;
  var block = Math.floor(column / keys.length);
  if (column >= 0 && block < blocks.length && chosen.indexOf(block) < 0) {
    chooseBlocks(chosen.concat([block]).sort(function (a, b) { return a - b; }));
  }
  order = groups.slice();
  order.sort(function (a, b) {
    if (a.ok !== b.ok) return a.ok ? -1 : 1;
    var result;
    if (key === 'scene') {
      result = a.scene.name < b.scene.name ? -1 : a.scene.name > b.scene.name ? 1 : 0;
    } else {
      var va = key === 'weight' ? a.scene.weight : sortValue(a.best[column]);
      var vb = key === 'weight' ? b.scene.weight : sortValue(b.best[column]);
      result = va < vb ? -1 : va > vb ? 1 : 0;
    }
    return descending ? -result : result;
  });
  redrawRows(false);
  document.getElementById('summary').setAttribute('data-sorted', (descending ? '-' : '') + key);
}

// ---- Error curves: the fraction of evaluated pixels whose error is at
// most x, on a logarithmic axis from 0.1 to 100. The vertical axis starts
// just below the lowest value shown and ends just above the highest (at
// most 1), on ticks of a round step, unless the switch asks for 0 to 1.
var fullAxis = false, charts = [], clipCount = 0;
function roundStep(span) {
  var raw = span / 4, power = Math.pow(10, Math.floor(Math.log10(raw)));
  var steps = [1, 2, 2.5, 5, 10];
  for (var i = 0; i < steps.length; ++i) {
    if (steps[i] * power >= raw) return steps[i] * power;
  }
  return 10 * power;
}
function verticalAxis(series) {
  var low = Infinity, high = -Infinity;
  series.forEach(function (line) {
    line.curves.forEach(function (curve) {
      curve.forEach(function (v) { low = Math.min(low, v); high = Math.max(high, v); });
    });
  });
  if (fullAxis || !(low <= high)) return {low: 0, high: 1, step: 0.5};
  var step = roundStep(Math.max(high - low, 0.004));
  var axis = {step: step,
              low: Math.max(0, Math.floor(low / step - 1e-9) * step),
              high: Math.min(1, Math.ceil(high / step + 1e-9) * step)};
  if (axis.low >= low && axis.low > 0) axis.low = Math.max(0, axis.low - step);
  if (axis.high <= axis.low) axis.high = Math.min(1, axis.low + step);
  return axis;
}
function drawCurveChart(series, width, height) {
  var left = 38, right = 14, top = 8, bottom = 22;
  var axis = verticalAxis(series);
  var chart = svgEl('svg', {'class': 'curve', width: width, height: height,
                            viewBox: '0 0 ' + width + ' ' + height,
                            'data-low': axis.low, 'data-high': axis.high});
  function x(error) {
    return left + (Math.log10(error) + 1) / 3 * (width - left - right);
  }
  function y(fraction) {
    var place = (fraction - axis.low) / (axis.high - axis.low);
    return top + (1 - place) * (height - top - bottom);
  }
  [0.1, 1, 10, 100].forEach(function (error) {
    chart.appendChild(svgEl('line', {'class': 'grid', x1: x(error), x2: x(error),
                                     y1: y(axis.low), y2: y(axis.high)}));
    var label = chart.appendChild(svgEl('text', {x: x(error), y: height - 6,
                                                 'text-anchor': 'middle'}));
    label.textContent = String(error);
  });
  for (var i = 0; axis.low + i * axis.step <= axis.high + 1e-9; ++i) {
    var fraction = parseFloat((axis.low + i * axis.step).toFixed(6));
    chart.appendChild(svgEl('line', {'class': 'grid', x1: x(0.1), x2: x(100),
                                     y1: y(fraction), y2: y(fraction)}));
    var label = chart.appendChild(svgEl('text', {x: left - 4, y: y(fraction) + 3,
                                                 'text-anchor': 'end'}));
    label.textContent = String(fraction);
  }
  // The curves are clipped to the plot, which a zoomed axis may cut.
  var clip = 'clip-' + clipCount++;
  chart.appendChild(svgEl('clipPath', {id: clip})).appendChild(svgEl('rect', {
    x: left, y: top - 1, width: width - left - right, height: height - top - bottom + 2}));
  series.forEach(function (line) {
    line.curves.forEach(function (curve, b) {
      // The points at the run's thresholds may lie off the axis (such as
      // at 0), which shows from 0.1 to 100.
      var points = [];
      curve.forEach(function (fraction, i) {
        var error = data.curve_errors[i];
        if (error < 0.1 || error > 100) return;
        points.push(x(error).toFixed(1) + ',' + y(fraction).toFixed(1));
      });
      chart.appendChild(svgEl('polyline', {
        'class': b ? 'dashed' : 'solid', stroke: color(line.m), 'clip-path': 'url(#' + clip + ')',
        points: points.join(' '), 'data-method': methods[line.m]}));
    });
  });
  return chart;
}
// A chart that the switch of the vertical axis draws again.
function curveChart(series, width, height) {
  var chart = {series: series, width: width, height: height, svg: null};
  chart.svg = drawCurveChart(series, width, height);
  charts.push(chart);
  return chart.svg;
}
function setFullAxis(full) {
  fullAxis = full;
  charts.forEach(function (chart) {
    var svg = drawCurveChart(chart.series, chart.width, chart.height);
    if (chart.svg.parentNode) chart.svg.parentNode.replaceChild(svg, chart.svg);
    chart.svg = svg;
  });
}
function curveLegend(ms) {
  var legend = el('div', {'class': 'curve-legend'});
  ms.forEach(function (m) {
    if (!many) return;
    legend.appendChild(el('span', {style: 'background:' + color(m)}));
    legend.appendChild(document.createTextNode(methods[m]));
  });
  // The curves are of the reconstruction as read; a heading that holds a
  // comma ("All, estimated") needs a stronger stop after it.
  var curveBlocks = data.curve_blocks.map(function (h) { return h.toLowerCase(); });
  legend.appendChild(document.createTextNode(
      (many ? ' \u2014 ' : '') + 'fraction of pixels with error at most x; solid: ' +
      curveBlocks[0] + (curveBlocks[0].indexOf(',') < 0 ? ', ' : '; ') +
      'dashed: ' + curveBlocks[1]));
  return legend;
}
function buildCurves() {
  var place = document.getElementById('curves');
  var series = [];
  data.means.forEach(function (means, m) {
    if (means && means.curves[0].length) series.push({m: m, curves: means.curves});
  });
  if (!series.length) { place.remove(); return; }
  place.appendChild(el('h2', {}, 'Error curves of the benchmark (weighted means)'));
  place.appendChild(curveChart(series, 520, 240));
  place.appendChild(curveLegend(series.map(function (s) { return s.m; })));
  var switchLine = place.appendChild(el('p', {'class': 'axis-switch'}));
  checkBox(switchLine, 'vertical axis from 0 to 1 (else zoomed to the curves)', false,
           {id: 'full-axis'}, function (box) { setFullAxis(box.checked); });
}

// ---- The scenes: a shell each at once, filled when it comes near the
// screen, so that a page of thousands of scenes opens quickly.
function thumbnailFactor(width) {
  return Math.max(1, Math.ceil(width / data.thumbnail_width));
}
// An image of `size` (width, height) in a link to its full size, shown as
// its thumbnail where it is wide.
function figure(folder, image, size, extra) {
  var factor = thumbnailFactor(size[0]);
  var full = folder + '/' + image.file;
  var box = el('figure');
  var link = box.appendChild(el('a', {href: full}));
  var attributes = {src: factor > 1 ? folder + '/' + image.thumb : full,
                    loading: 'lazy', alt: image.caption,
                    width: Math.ceil(size[0] / factor),
                    height: Math.ceil(size[1] / factor)};
  for (var name in extra) attributes[name] = extra[name];
  link.appendChild(el('img', attributes));
  box.appendChild(el('figcaption', {}, image.caption));
  return box;
}
function badPixelFigure(folder, scene, id) {
  var shown = data.images.filter(function (image) { return image.shown; })[0];
  var box = figure(folder, shown, scene.size, {id: id});
  var caption = box.querySelector('figcaption');
  caption.appendChild(document.createTextNode(' above '));
  var useThumb = thumbnailFactor(scene.size[0]) > 1;
  var select = caption.appendChild(el('select', {
    'class': 'threshold', 'data-image': id, 'data-folder': folder}));
  data.images.forEach(function (image) {
    if (image.threshold < 0) return;
    var option = select.appendChild(el('option', {
      value: useThumb ? image.thumb : image.file, 'data-full': image.file},
      formatNumber(data.thresholds[image.threshold])));
    if (image.shown) option.selected = true;
  });
  return box;
}
// The numbers of a scene: a row per key and a column per block (and
// method), or with further blocks, to stay narrow, a row per block (and
// method) and a column per key.
function numbersTable(scene) {
  var ok = okRuns(scene);
  if (blocks.length > 2) return blockRowsTable(ok);
  var table = el('table');
  var head = table.appendChild(el('thead'));
  var top = head.appendChild(el('tr'));
  top.appendChild(el('th', {rowspan: many ? 2 : 1, 'class': 'name'}, 'key'));
  blocks.forEach(function (block) {
    top.appendChild(el('th', {colspan: ok.length}, block.heading));
  });
  if (many) {
    var second = head.appendChild(el('tr'));
    blocks.forEach(function () {
      ok.forEach(function (r) { second.appendChild(el('th', {}, methods[r.m])); });
    });
  }
  var body = table.appendChild(el('tbody'));
  keys.forEach(function (key, k) {
    var tr = body.appendChild(el('tr'));
    tr.appendChild(el('td', {'class': 'name'}, key.key));
    blocks.forEach(function (block, b) {
      var best;
      ok.forEach(function (r) {
        var v = r.run.values[b][k];
        if (best === undefined || isBetter(v, best, k)) best = v;
      });
      ok.forEach(function (r) {
        var v = r.run.values[b][k];
        tr.appendChild(el('td', many && ok.length > 1 && v === best ?
                                    {'class': 'best'} : {}, formatNumber(v)));
      });
    });
  });
  return table;
}
function blockRowsTable(ok) {
  var table = el('table', {'class': 'block-rows'});
  var top = table.appendChild(el('thead')).appendChild(el('tr'));
  top.appendChild(el('th', {'class': 'name'}, 'block'));
  if (many) top.appendChild(el('th', {'class': 'name'}, 'method'));
  keys.forEach(function (key) { top.appendChild(el('th', {}, key.key)); });
  blocks.forEach(function (block, b) {
    var body = table.appendChild(el('tbody', many ? {'class': 'group'} : {}));
    ok.forEach(function (r, index) {
      var tr = body.appendChild(el('tr', {'data-block': block.id}));
      if (index === 0) {
        tr.appendChild(el('td', {'class': 'name', rowspan: ok.length}, block.heading));
      }
      if (many) tr.appendChild(el('td', {'class': 'name'}, methods[r.m]));
      keys.forEach(function (key, k) {
        var v = r.run.values[b][k], best = v;
        ok.forEach(function (other) {
          if (isBetter(other.run.values[b][k], best, k)) best = other.run.values[b][k];
        });
        tr.appendChild(el('td', many && ok.length > 1 && v === best ?
                                    {'class': 'best'} : {}, formatNumber(v)));
      });
    });
  });
  return table;
}
// The fields of a scene: a row per field, a column per method.
function fieldsTable(ok) {
  var table = el('table', {'class': 'fields'});
  var top = table.appendChild(el('thead')).appendChild(el('tr'));
  top.appendChild(el('th', {'class': 'name'}, 'field'));
  ok.forEach(function (r) { top.appendChild(el('th', {}, many ? methods[r.m] : 'value')); });
  var body = table.appendChild(el('tbody'));
  fields.forEach(function (field, f) {
    var tr = body.appendChild(el('tr'));
    tr.appendChild(el('td', {'class': 'name'}, field.key));
    var best;
    ok.forEach(function (r) {
      var v = fieldValue(r.run, f);
      if (best === undefined || isBetterBy(v, best, field.higher)) best = v;
    });
    ok.forEach(function (r) {
      var v = fieldValue(r.run, f);
      tr.appendChild(el('td', many && ok.length > 1 && isMarked(f) && v === best ?
                                  {'class': 'best'} : {}, formatNumber(v)));
    });
  });
  return table;
}
function fillScene(section) {
  if (section.getAttribute('data-filled')) return;
  section.setAttribute('data-filled', '1');
  var s = parseInt(section.getAttribute('data-index'), 10);
  var scene = data.scenes[s], ok = okRuns(scene);
  var range = section.appendChild(el('p', {}, 'Disparities from ' +
      formatNumber(scene.range[0]) + ' to ' + formatNumber(scene.range[1]) +
      ' (the finite ground-truth range, on which both maps are coloured)'));
  var body = section.appendChild(el('div', {'class': 'scene-body'}));
  var wide = blocks.length > 2;
  var numbers = body.appendChild(el('div', {'class': wide ? 'numbers wide' : 'numbers'}));
  numbers.appendChild(numbersTable(scene));
  // The wide table of further blocks, which scrolls on a narrow screen,
  // has the fields and curves beside and below it.
  if (wide) numbers = body.appendChild(el('div', {'class': 'numbers side'}));
  if (fields.length) numbers.appendChild(fieldsTable(ok));
  var curves = body.appendChild(el('div', {'class': 'numbers side'}));
  curves.appendChild(curveChart(ok.map(function (r) {
    return {m: r.m, curves: r.run.curves};
  }), 420, 220));
  curves.appendChild(curveLegend(ok.map(function (r) { return r.m; })));
  // The images, two across on a wide window: the scene's own (its left
  // image, when given, and the ground truth) once, then each method's.
  var figures = section.appendChild(el('div', {'class': 'figures'}));
  var truthFolder = ok[0].run.folder;
  var own = figures.appendChild(el('div', {'class': 'figure-row scene-row'}));
  if (scene.image) {
    own.appendChild(figure(scene.folder, data.image, scene.image));
  }
  data.figures.forEach(function (index) {
    var image = data.images[index];
    if (image.shared) own.appendChild(figure(truthFolder, image, scene.size));
  });
  scene.runs.forEach(function (run, m) {
    if (!run) return;
    if (!run.ok) {
      figures.appendChild(el('div', {'class': 'method-row failed'},
          (many ? methods[m] + ': ' : '') + 'failed: ' + run.messages.join(' ')));
      return;
    }
    if (many) figures.appendChild(el('h3', {'class': 'method'}, methods[m]));
    if (run.messages.length) {
      figures.appendChild(el('div', {'class': 'method-row failed'},
          (many ? methods[m] + ': ' : '') + 'not written: ' + run.messages.join(' ')));
    }
    var row = figures.appendChild(el('div', {'class': 'figure-row method-row',
                                             'data-method': methods[m]}));
    data.figures.forEach(function (index) {
      var image = data.images[index];
      if (image.shared) return;
      if (image.threshold >= 0) {
        row.appendChild(badPixelFigure(run.folder, scene, 'bad-' + s + '-' + m));
      } else {
        row.appendChild(figure(run.folder, image, scene.size));
      }
    });
  });
  if (scene.comparison) {
    var first = ok[0], second = ok[1];
    figures.appendChild(el('h3', {'class': 'method'}, 'Bad above ' +
        formatNumber(data.comparison.threshold) + ': only ' + methods[first.m] +
        ' (first), only ' + methods[second.m] + ' (second), or both'));
    var row = figures.appendChild(el('div', {'class': 'figure-row'}));
    row.appendChild(figure(scene.folder, {file: data.comparison.file,
        thumb: data.comparison.thumb, caption: 'comparison'}, scene.size));
  }
}
function buildScenes() {
  var place = document.getElementById('scenes');
  var sections = [];
  var fragment = document.createDocumentFragment();
  data.scenes.forEach(function (scene, s) {
    if (!okRuns(scene).length) return;
    // A scene with a failed method or an image not written is marked where
    // it starts, as the banner at the top says.
    var incomplete = scene.runs.some(function (run) {
      return run && run.messages.length > 0;
    });
    var section = el('section', {'class': incomplete ? 'scene incomplete' : 'scene',
                                 id: 'scene-' + s, 'data-index': s});
    var heading = section.appendChild(el('h2', {}, scene.name));
    if (incomplete) heading.appendChild(el('span', {'class': 'mark'}, ' \u26a0 not complete'));
    sections.push(section);
    fragment.appendChild(section);
  });
  place.appendChild(fragment);
  // The first scenes at once, the others as they come near.
  var eager = 24;
  sections.slice(0, eager).forEach(fillScene);
  if (sections.length <= eager) return;
  var observer = new IntersectionObserver(function (entries) {
    entries.forEach(function (entry) {
      if (entry.isIntersecting) {
        fillScene(entry.target);
        observer.unobserve(entry.target);
      }
    });
  }, {rootMargin: '1500px 0px'});
  sections.slice(eager).forEach(function (section) { observer.observe(section); });
}

document.addEventListener('change', function (event) {
  var select = event.target;
  if (!select.classList || !select.classList.contains('threshold')) return;
  var image = document.getElementById(select.getAttribute('data-image'));
  var folder = select.getAttribute('data-folder');
  image.src = folder + '/' + select.value;
  image.parentNode.href = folder + '/' +
      select.options[select.selectedIndex].getAttribute('data-full');
});

buildRanking();
buildSummary();
buildCurves();
buildScenes();
window.reportSortBy = sortBy;
var match = /^#sort=(-?)([a-z0-9_][a-z0-9_-]*)$/.exec(location.hash);
if (match) sortBy(match[2], match[1] === '-');
})();
