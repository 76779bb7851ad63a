// Texts and MTEXT: height, rotation, alignment, width factor.
'use strict';

// The box a text takes: about six tenths of the height a character, lines five thirds of the
// height apart.
function textBox(t) {
  const lines = t.s.split('\n');
  const w = t.fit > 0 ? t.fit : 0.6 * t.ht * Math.max(1, ...lines.map((line) => line.length)) * (t.wf || 1);
  const x0 = t.fit > 0 || t.a === 0 ? 0 : t.a === 1 ? -w / 2 : -w;
  const step = t.ht * 5 / 3, y0 = -(lines.length - 1) * step - t.ht, y1 = t.ht * 1.2;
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
  context.fillStyle = t.c;
  context.font = size + 'px sans-serif';
  const lines = t.s.split('\n');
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
  const step = size * 5 / 3;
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
