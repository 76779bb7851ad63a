// Images: the raster laid on its placement, clipped by its boundary, and the pixel under a point.
'use strict';

// An image's box, and its raster asked for once per file and index.
function prepareImage(im) {
  im.box = boxOfFlat(emptyBox(), imageCorners(im));
  const key = im.file + '#' + im.i;
  if (im.i >= 0 && !view.rasters.has(key)) {
    const picture = new Image();
    picture.onload = () => draw();
    picture.src = 'raster/' + im.i + '?file=' + encodeURIComponent(im.file);
    view.rasters.set(key, picture);
  }
  im.picture = im.i >= 0 ? view.rasters.get(key) : null;
}

function drawImage(im) {
  const picture = im.picture;
  context.save();
  if (im.clip) {
    context.beginPath();
    tracePath(im.clip, true);
    context.clip();
  }
  if (picture && picture.complete && picture.naturalWidth > 0) {
    // Pixel (px, py) from the top-left lands on o + px u + (h - py) v.
    const s = view.scale, dpr = window.devicePixelRatio || 1;
    const top = [im.o[0] + im.ht * im.v[0], im.o[1] + im.ht * im.v[1]];
    const [e, f] = toScreen(top[0], top[1]);
    context.setTransform(dpr * im.u[0] * s, -dpr * im.u[1] * s, -dpr * im.v[0] * s, dpr * im.v[1] * s, dpr * e, dpr * f);
    context.imageSmoothingEnabled = false;
    context.drawImage(picture, 0, 0, im.w, im.ht);
  } else {
    context.strokeStyle = im.c;
    context.beginPath();
    tracePath(im.clip || imageCorners(im), true);
    context.stroke();
  }
  context.restore();
}

// The topmost image under the world point, with the pixel's column and row from the top-left.
function pixelAt(x, y) {
  if (!view.scene) return null;
  for (let k = view.scene.images.length - 1; k >= 0; --k) {
    const im = view.scene.images[k];
    const det = im.u[0] * im.v[1] - im.u[1] * im.v[0];
    if (!det) continue;
    const dx = x - im.o[0], dy = y - im.o[1];
    const a = (dx * im.v[1] - dy * im.v[0]) / det, b = (im.u[0] * dy - im.u[1] * dx) / det;
    if (a < 0 || b < 0 || a >= im.w || b >= im.ht) continue;
    const column = Math.floor(a), up = Math.floor(b);
    return { image: im, column, row: im.ht - 1 - up, up };
  }
  return null;
}
view.pixelAt = pixelAt;

function pixelCentre(p) {
  const im = p.image, a = p.column + 0.5, b = p.up + 0.5;
  return [im.o[0] + a * im.u[0] + b * im.v[0], im.o[1] + a * im.u[1] + b * im.v[1]];
}
view.pixelCentre = pixelCentre;
