// Object snaps near the cursor: endpoint, midpoint, centre, intersection and pixel centre.
'use strict';

function segmentsNear(x, y, reach) {
  const found = [];
  for (const item of view.scene.items) {
    const b = item.box;
    if (!item.p || b[0] > x + reach || b[2] < x - reach || b[1] > y + reach || b[3] < y - reach) continue;
    for (const p of item.p)
      for (let i = 0; i + 3 < p.length; i += 2) {
        const x0 = p[i], y0 = p[i + 1], x1 = p[i + 2], y1 = p[i + 3];
        if (Math.min(x0, x1) > x + reach || Math.max(x0, x1) < x - reach ||
            Math.min(y0, y1) > y + reach || Math.max(y0, y1) < y - reach) continue;
        found.push([x0, y0, x1, y1]);
        if (found.length > 2000) return found;
      }
  }
  return found;
}

function findSnap(sx, sy) {
  if (!view.scene || !view.snapping) return null;
  const [x, y] = toWorld(sx, sy);
  const reach = aperture / view.scale;
  let best = null, bestDistance = reach;
  const consider = (kind, px, py) => {
    const d = Math.hypot(px - x, py - y);
    if (d <= bestDistance) { best = { kind, x: px, y: py }; bestDistance = d; }
  };
  for (const item of view.scene.items) {
    const b = item.box;
    if (b[0] > x + reach || b[2] < x - reach || b[1] > y + reach || b[3] < y - reach) continue;
    for (const kind of ['end', 'mid', 'cen'])
      if (item[kind]) for (let i = 0; i + 1 < item[kind].length; i += 2) consider(kind, item[kind][i], item[kind][i + 1]);
  }
  const segments = segmentsNear(x, y, reach);
  for (let i = 0; i < segments.length; ++i)
    for (let j = i + 1; j < segments.length; ++j) {
      const [ax, ay, bx, by] = segments[i], [cx, cy, dx, dy] = segments[j];
      const rx = bx - ax, ry = by - ay, qx = dx - cx, qy = dy - cy;
      const den = rx * qy - ry * qx;
      if (!den) continue;
      const t = ((cx - ax) * qy - (cy - ay) * qx) / den, u = ((cx - ax) * ry - (cy - ay) * rx) / den;
      if (t < 0 || t > 1 || u < 0 || u > 1) continue;
      consider('int', ax + t * rx, ay + t * ry);
    }
  if (best) return best;
  const pixel = pixelAt(x, y);
  if (pixel) {
    const [px, py] = pixelCentre(pixel);
    return { kind: 'pixel', x: px, y: py };
  }
  return null;
}
