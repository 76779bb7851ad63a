// The scene: bounding boxes once per scene, for extents, level of detail and snaps; zoom to
// extents and to a handle.
'use strict';

function prepare(scene) {
  for (const item of scene.items) {
    const box = emptyBox();
    for (const p of item.p || []) boxOfFlat(box, p);
    for (const area of (item.f || []).concat(item.o || [])) for (const loop of area) boxOfFlat(box, loop);
    if (item.pt) boxOfFlat(box, item.pt);
    item.box = box;
  }
  for (const t of scene.texts) t.box = textBox(t);
  for (const im of scene.images) prepareImage(im);
  const all = emptyBox();
  for (const list of [scene.items, scene.texts, scene.images])
    for (const e of list) if (e.box[0] <= e.box[2]) boxOfFlat(all, e.box);
  scene.extents = all[0] <= all[2] ? all : null;
  return scene;
}

function fit(box) {
  if (!box) return;
  const w = Math.max(box[2] - box[0], 1e-9), h = Math.max(box[3] - box[1], 1e-9);
  view.cx = (box[0] + box[2]) / 2;
  view.cy = (box[1] + box[3]) / 2;
  view.scale = Math.min(width() / w, height() / h) * 0.95;
  draw();
}
view.zoomExtents = () => fit(view.scene && view.scene.extents);
view.zoomTo = (cx, cy, scale) => { view.cx = cx; view.cy = cy; view.scale = scale; draw(); };

function zoomToHandle(handle) {
  if (!view.scene) return false;
  const wanted = handle.trim().replace(/^#/, '').toUpperCase();
  const box = emptyBox();
  for (const list of [view.scene.items, view.scene.texts, view.scene.images])
    for (const e of list) if (e.h === wanted && e.box[0] <= e.box[2]) boxOfFlat(box, e.box);
  if (box[0] > box[2]) return false;
  const grow = Math.max(box[2] - box[0], box[3] - box[1]) * 0.1 || 1;
  fit([box[0] - grow, box[1] - grow, box[2] + grow, box[3] + grow]);
  return true;
}
view.zoomToHandle = zoomToHandle;
