// Texts and MTEXT: the style's font, height, rotation, alignment, width factor and slant, TEXT
// mirrored by its generation flags, and MTEXT's paragraphs wrapped at its width, its stacks drawn
// one part over the other and its columns side by side.
'use strict';

const measureSize = 100; // texts are measured once, at this size in pixels, and scaled
const stackSize = 0.7;   // the parts of a stack, against the text's height
const backward = 2, upsideDown = 4; // TEXT's generation flags

function textFont(t, size) {
  return (t.italic ? 'italic ' : '') + (t.bold ? 'bold ' : '') + size + 'px ' + (t.ff || 'sans-serif');
}

// A line as runs: plain text, or a stack {up, down, kind} as the scene marks it: \x01, the
// upper part, the separator (\x03 a bar, \x04 a tolerance, \x05 a slanted stroke), the lower
// part, \x02.
const stackMark = /\x01([^\x02-\x05]*)([\x03-\x05])([^\x02]*)\x02/g;
function runsOf(line) {
  if (!line.includes('\x01')) return [line];
  const runs = [];
  let at = 0;
  for (const m of line.matchAll(stackMark)) {
    if (m.index > at) runs.push(line.slice(at, m.index));
    runs.push({ up: m[1], kind: m[2], down: m[3] });
    at = m.index + m[0].length;
  }
  if (at < line.length) runs.push(line.slice(at));
  return runs.map((run) => (typeof run === 'string' ? run.replace(/[\x01-\x05]/g, '') : run));
}

// A run's width in pixels of the context's font (a stack's parts are drawn smaller).
function runPixels(run) {
  if (typeof run === 'string') return context.measureText(run).width;
  const up = context.measureText(run.up).width, down = context.measureText(run.down).width;
  if (run.kind === '\x05') return (up + down) * stackSize + context.measureText('/').width;
  return Math.max(up, down) * stackSize;
}

function linePixels(line) {
  return runsOf(line).reduce((sum, run) => sum + runPixels(run), 0);
}

// The width of one line in drawing units; the context's font is the text's at measureSize.
function measuredWidth(t, line) {
  return linePixels(line) * t.ht / measureSize * (t.wf || 1);
}

// Lines no wider than a width, broken at spaces (never at one that does not break); a word
// wider than that stands on a line of its own.
function wrapped(t, text, width) {
  const paragraphs = text.split('\n');
  if (!(width > 0)) return paragraphs;
  const out = [];
  for (const paragraph of paragraphs) {
    const words = paragraph.split(' ');
    let line = words[0];
    for (const word of words.slice(1)) {
      const longer = line + ' ' + word;
      if (measuredWidth(t, longer) <= width * (1 + 1e-9)) line = longer;
      else { out.push(line); line = word; }
    }
    out.push(line);
  }
  return out;
}

function wrappedLines(t) {
  return wrapped(t, t.s.replace(/\f/g, '\n'), t.rw);
}

function lineStep(t) { return t.ht * 5 / 3 * (t.ls || 1); }

// MTEXT in columns: the lines wrapped at the column's width and flowed down a column till the
// next would pass its height, or to a column break; static columns stop at their count (the
// last takes the rest), dynamic ones are added as the text needs, those past the heights given
// as high as the last.
function flowedColumns(t) {
  const c = t.col, step = lineStep(t), columns = [[]];
  const height = (k) => c.h[Math.min(k, c.h.length - 1)];
  const last = c.t === 1 ? Math.max(1, c.n) - 1 : Infinity;
  t.s.split('\f').forEach((part, i) => {
    if (i > 0 && columns.length - 1 < last) columns.push([]);
    for (const line of wrapped(t, part, c.w)) {
      let column = columns[columns.length - 1];
      const fits = (column.length * step + t.ht) <= height(columns.length - 1) * (1 + 1e-9);
      if (column.length && !fits && columns.length - 1 < last) columns.push(column = []);
      column.push(line);
    }
  });
  return columns;
}

// The box a text takes, from its lines as the page lays them out.
function textBox(t) {
  const font = context.font;
  context.font = textFont(t, measureSize);
  t.columns = t.col ? flowedColumns(t) : null;
  t.lines = t.columns ? t.columns.flat() : wrappedLines(t);
  const widest = t.columns ? t.columns.length * (t.col.w + t.col.g) - t.col.g
    : Math.max(0, ...t.lines.map((line) => measuredWidth(t, line)));
  const rows = t.columns ? Math.max(...t.columns.map((column) => column.length)) : t.lines.length;
  context.font = font;
  const step = lineStep(t);
  let y0 = -(rows - 1) * step - t.ht, y1 = t.ht * 1.2;
  const w = (t.fit > 0 ? t.fit : widest) + Math.abs(Math.tan(t.ob || 0)) * (y1 - y0);
  let x0 = t.fit > 0 || t.a === 0 ? 0 : t.a === 1 ? -w / 2 : -w, x1 = x0 + w;
  if (t.g & backward) [x0, x1] = [-x1, -x0];
  if (t.g & upsideDown) [y0, y1] = [-y1, -y0];
  const c = Math.cos(t.r), sn = Math.sin(t.r), corners = [];
  for (const [x, y] of [[x0, y0], [x1, y0], [x1, y1], [x0, y1]])
    corners.push(t.p[0] + x * c - y * sn, t.p[1] + x * sn + y * c);
  return boxOfFlat(emptyBox(), corners);
}

// One line at x, y as the context aligns it; a line with stacks is laid out run by run from
// the left, each part of a stack on a baseline of its own around the middle of the capitals.
function fillLine(t, line, x, y, size) {
  const runs = runsOf(line);
  if (runs.length === 1 && typeof runs[0] === 'string') return context.fillText(runs[0], x, y);
  const width = runs.reduce((sum, run) => sum + runPixels(run), 0);
  let left = context.textAlign === 'center' ? x - width / 2 : context.textAlign === 'right' ? x - width : x;
  const align = context.textAlign;
  context.textAlign = 'left';
  const h = context.measureText('H');
  const base = y + h.actualBoundingBoxDescent, cap = h.actualBoundingBoxAscent + h.actualBoundingBoxDescent;
  const font = context.font, small = textFont(t, size * stackSize);
  for (const run of runs) {
    if (typeof run === 'string') {
      context.fillText(run, left, y);
      left += context.measureText(run).width;
      continue;
    }
    const w = runPixels(run);
    context.font = small;
    const up = context.measureText(run.up).width, down = context.measureText(run.down).width;
    // textBaseline stays the line's: the parts are placed by their own baseline's offset.
    const shift = context.measureText('H').actualBoundingBoxDescent;
    if (run.kind === '\x05') { // raised, a stroke, lowered
      context.fillText(run.up, left, base - cap * 0.45 - shift);
      context.font = font;
      const stroke = context.measureText('/').width;
      context.fillText('/', left + up, y);
      context.font = small;
      context.fillText(run.down, left + up + stroke, base - shift);
    } else {
      const middle = base - cap / 2, gap = cap * 0.15;
      const centred = run.kind === '\x03';
      context.fillText(run.up, left + (centred ? (w - up) / 2 : 0), middle - gap - shift);
      context.fillText(run.down, left + (centred ? (w - down) / 2 : 0), middle + gap + cap * stackSize - shift);
      if (centred) context.fillRect(left, middle - Math.max(1, size / 28), w, Math.max(1, size / 14));
    }
    context.font = font;
    left += w;
  }
  context.textAlign = align;
}

function drawText(t) {
  const size = t.ht * view.scale;
  if (size < 1.5) return;
  context.save();
  const [x, y] = toScreen(t.p[0], t.p[1]);
  context.translate(x, y);
  context.rotate(-t.r);
  if (t.g & (backward | upsideDown)) context.scale(t.g & backward ? -1 : 1, t.g & upsideDown ? -1 : 1);
  if (t.ob) context.transform(1, 0, -Math.tan(t.ob), 1, 0, 0); // the tops lean right
  context.fillStyle = t.c;
  context.font = textFont(t, size);
  const columns = t.columns || [t.lines || t.s.split('\n')];
  const rows = Math.max(...columns.map((column) => column.length));
  const mtext = t.v >= 10;
  const vertical = mtext ? t.v - 10 : t.v;
  context.textAlign = ['left', 'center', 'right'][t.a] || 'left';
  if (t.fit > 0) { // between two points: aligned keeps its proportions, fitted its height
    context.textAlign = 'left';
    const along = t.fit * view.scale / (context.measureText(t.s).width || 1);
    context.scale(along, t.a === 3 ? along : 1);
  } else if (t.wf !== 1) {
    context.scale(t.wf, 1);
  }
  const step = lineStep(t) * view.scale;
  let first = 0;
  if (mtext) {
    context.textBaseline = 'top';
    first = vertical === 3 ? 0 : vertical === 2 ? -step * (rows - 1) / 2 - size / 2 : -step * (rows - 1) - size;
  } else {
    context.textBaseline = ['alphabetic', 'bottom', 'middle', 'top'][vertical] || 'alphabetic';
  }
  // Columns stand from the left edge of the whole, whatever the alignment.
  let left = 0;
  if (t.columns) {
    const whole = (t.columns.length * (t.col.w + t.col.g) - t.col.g) * view.scale / (t.wf || 1);
    left = context.textAlign === 'center' ? -whole / 2 : context.textAlign === 'right' ? -whole : 0;
    context.textAlign = 'left';
  }
  columns.forEach((lines, k) => {
    const across = t.columns ? left + k * (t.col.w + t.col.g) * view.scale / (t.wf || 1) : 0;
    lines.forEach((line, i) => fillLine(t, line, across, first + i * step, size));
  });
  context.restore();
}
