// Texts and MTEXT: the style's font, height, rotation, alignment, width factor and slant, and
// MTEXT's paragraphs wrapped at its width.
'use strict';

const measureSize = 100; // texts are measured once, at this size in pixels, and scaled

function textFont(t, size) {
  return (t.italic ? 'italic ' : '') + (t.bold ? 'bold ' : '') + size + 'px ' + (t.ff || 'sans-serif');
}

// The width of one line in drawing units; the context's font is the text's at measureSize.
function measuredWidth(t, line) {
  return context.measureText(line).width * t.ht / measureSize * (t.wf || 1);
}

// Lines no wider than the MTEXT's width, broken at spaces (never at one that does not break); a
// word wider than that stands on a line of its own.
function wrappedLines(t) {
  const paragraphs = t.s.split('\n');
  if (!(t.rw > 0)) return paragraphs;
  const out = [];
  for (const paragraph of paragraphs) {
    const words = paragraph.split(' ');
    let line = words[0];
    for (const word of words.slice(1)) {
      const longer = line + ' ' + word;
      if (measuredWidth(t, longer) <= t.rw * (1 + 1e-9)) line = longer;
      else { out.push(line); line = word; }
    }
    out.push(line);
  }
  return out;
}

function lineStep(t) { return t.ht * 5 / 3 * (t.ls || 1); }

// The box a text takes, from its lines as the page lays them out.
function textBox(t) {
  const font = context.font;
  context.font = textFont(t, measureSize);
  t.lines = wrappedLines(t);
  const widest = Math.max(0, ...t.lines.map((line) => measuredWidth(t, line)));
  context.font = font;
  const step = lineStep(t), y0 = -(t.lines.length - 1) * step - t.ht, y1 = t.ht * 1.2;
  const w = (t.fit > 0 ? t.fit : widest) + Math.abs(Math.tan(t.ob || 0)) * (y1 - y0);
  const x0 = t.fit > 0 || t.a === 0 ? 0 : t.a === 1 ? -w / 2 : -w;
  const c = Math.cos(t.r), sn = Math.sin(t.r), corners = [];
  for (const [x, y] of [[x0, y0], [x0 + w, y0], [x0 + w, y1], [x0, y1]])
    corners.push(t.p[0] + x * c - y * sn, t.p[1] + x * sn + y * c);
  return boxOfFlat(emptyBox(), corners);
}

function drawText(t) {
  const size = t.ht * view.scale;
  if (size < 1.5) return;
  context.save();
  const [x, y] = toScreen(t.p[0], t.p[1]);
  context.translate(x, y);
  context.rotate(-t.r);
  if (t.ob) context.transform(1, 0, -Math.tan(t.ob), 1, 0, 0); // the tops lean right
  context.fillStyle = t.c;
  context.font = textFont(t, size);
  const lines = t.lines || t.s.split('\n');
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
    first = vertical === 3 ? 0 : vertical === 2 ? -step * (lines.length - 1) / 2 - size / 2 : -step * (lines.length - 1) - size;
  } else {
    context.textBaseline = ['alphabetic', 'bottom', 'middle', 'top'][vertical] || 'alphabetic';
  }
  lines.forEach((line, i) => context.fillText(line, 0, first + i * step));
  context.restore();
}
