// Paths, filled areas and points of an entity, in its colour.
'use strict';

function drawItem(item) {
  const w = item.box[2] - item.box[0], h = item.box[3] - item.box[1];
  context.strokeStyle = item.c;
  context.fillStyle = item.c;
  if (Math.max(w, h) * view.scale < 1) { // smaller than a pixel: a dot
    const [x, y] = toScreen(item.box[0], item.box[1]);
    context.fillRect(x, y, 1, 1);
    return;
  }
  context.lineWidth = item.w ? Math.max(1, item.w * view.scale) : 1;
  if (item.p) {
    context.beginPath();
    for (const p of item.p) if (p.length >= 4) tracePath(p, false);
    context.stroke();
  }
  for (const area of item.f || []) {
    context.beginPath();
    for (const loop of area) if (loop.length >= 6) tracePath(loop, true);
    context.fill('evenodd');
  }
  if (drawHatchPattern(item)) return;
  for (const area of item.o || []) {
    context.beginPath();
    for (const loop of area) if (loop.length >= 4) tracePath(loop, true);
    context.stroke();
  }
  if (item.pt) for (let i = 0; i + 1 < item.pt.length; i += 2) {
    const [x, y] = toScreen(item.pt[i], item.pt[i + 1]);
    context.fillRect(x - 1, y - 1, 3, 3);
  }
}
