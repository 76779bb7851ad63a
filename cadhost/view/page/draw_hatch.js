// Pattern hatches: the hatch's own line families clipped to its boundary; a pattern too dense
// for the zoom is a light fill, so that a frame stays cheap at any zoom.
'use strict';

const hatchLeastGap = 3;      // screen pixels between lines below which a pattern is a fill
const hatchMostLines = 2500;  // lines of one hatch in a frame
const hatchMostDashes = 40000; // dashes of one hatch in a frame
const hatchFillAlpha = 0.35;

// The part of the box on the screen, in world coordinates.
function shownPart(box) {
  const [x0, y0] = toWorld(0, height()), [x1, y1] = toWorld(width(), 0);
  return [Math.max(box[0], x0), Math.max(box[1], y0), Math.min(box[2], x1), Math.min(box[3], y1)];
}

function boundaryPath(item) {
  context.beginPath();
  for (const area of item.o || []) for (const loop of area) if (loop.length >= 6) tracePath(loop, true);
}

// One family over the box: which copies cross it, and where along them the box begins and ends.
function familySpan(line, box) {
  const [bx, by, dx, dy, ox, oy] = line;
  const nx = -dy, ny = dx; // across the lines
  const gap = ox * nx + oy * ny;
  const corners = [[box[0], box[1]], [box[2], box[1]], [box[2], box[3]], [box[0], box[3]]];
  let lo = Infinity, hi = -Infinity, along0 = Infinity, along1 = -Infinity;
  for (const [x, y] of corners) {
    const across = ((x - bx) * nx + (y - by) * ny) / gap;
    lo = Math.min(lo, across); hi = Math.max(hi, across);
    const along = (x - bx) * dx + (y - by) * dy;
    along0 = Math.min(along0, along); along1 = Math.max(along1, along);
  }
  return { first: Math.ceil(lo), last: Math.floor(hi), along0, along1, gap: Math.abs(gap) };
}

// The work a pattern takes in this frame, or null where it is too dense to draw line by line.
function hatchPlan(item, box) {
  const plans = [];
  let lines = 0, dashes = 0;
  for (const line of item.hp) {
    const span = familySpan(line, box);
    if (span.gap * view.scale < hatchLeastGap) return null;
    const count = Math.max(0, span.last - span.first + 1);
    const pattern = line.slice(6);
    const period = pattern.reduce((sum, d) => sum + Math.abs(d), 0);
    // Dashes finer than a pixel read as a continuous line.
    const dashed = pattern.length > 0 && period * view.scale >= 2;
    lines += count;
    if (dashed) dashes += count * Math.ceil((span.along1 - span.along0) / period + 1) * pattern.length;
    if (lines > hatchMostLines || dashes > hatchMostDashes) return null;
    plans.push({ line, span, pattern, period, dashed, count });
  }
  return plans;
}

function drawFamily(plan) {
  const { line, span, pattern, period, dashed } = plan;
  const [bx, by, dx, dy, ox, oy] = line;
  context.beginPath();
  for (let k = span.first; k <= span.last; ++k) {
    // The copy's own base, and the box's stretch along it from there.
    const px = bx + k * ox, py = by + k * oy;
    const shift = k * (ox * dx + oy * dy);
    const t0 = span.along0 - shift, t1 = span.along1 - shift;
    const segment = (a, b) => {
      const [x0, y0] = toScreen(px + a * dx, py + a * dy), [x1, y1] = toScreen(px + b * dx, py + b * dy);
      context.moveTo(x0, y0);
      if (a === b) context.lineTo(x0 + 1, y0); // a dot
      else context.lineTo(x1, y1);
    };
    if (!dashed) { segment(t0, t1); continue; }
    for (let start = Math.floor(t0 / period) * period; start < t1; start += period) {
      let at = start;
      for (const d of pattern) {
        const end = at + Math.abs(d);
        if (d >= 0 && end >= t0 && at <= t1) segment(Math.max(at, t0), d === 0 ? at : Math.min(end, t1));
        at = end;
      }
    }
  }
  context.stroke();
}

// Draws the pattern of a hatch that has one; false when it has none.
function drawHatchPattern(item) {
  if (!item.hp || !item.o) return false;
  const box = shownPart(item.box);
  if (box[0] > box[2] || box[1] > box[3]) return true;
  const plans = hatchPlan(item, box);
  context.save();
  boundaryPath(item);
  if (!plans) {
    context.globalAlpha = hatchFillAlpha;
    context.fill('evenodd');
  } else {
    context.clip('evenodd');
    context.lineWidth = 1;
    context.lineCap = 'butt';
    for (const plan of plans) drawFamily(plan);
  }
  context.restore();
  return true;
}
