// One frame: images, entities, texts, temporary vectors, then the scale bar, the window being
// dragged and the snap marker.
'use strict';

function drawScaleBar() {
  const most = 150 / view.scale;
  let length = Math.pow(10, Math.floor(Math.log10(most)));
  if (length * 5 <= most) length *= 5; else if (length * 2 <= most) length *= 2;
  const pixels = length * view.scale, x = 12, y = height() - 14;
  context.strokeStyle = context.fillStyle = '#ddd';
  context.lineWidth = 2;
  context.beginPath();
  context.moveTo(x, y - 5); context.lineTo(x, y); context.lineTo(x + pixels, y); context.lineTo(x + pixels, y - 5);
  context.stroke();
  context.font = '12px sans-serif';
  context.textAlign = 'left';
  context.textBaseline = 'bottom';
  context.fillText(String(+length.toPrecision(6)) + ' units', x + 4, y - 4);
}

function drawSnap() {
  const s = view.snap;
  if (!s) return;
  const [x, y] = toScreen(s.x, s.y);
  context.strokeStyle = '#ffff00';
  context.lineWidth = 2;
  context.beginPath();
  if (s.kind === 'end') context.rect(x - 5, y - 5, 10, 10);
  else if (s.kind === 'mid') { context.moveTo(x, y - 6); context.lineTo(x + 6, y + 5); context.lineTo(x - 6, y + 5); context.closePath(); }
  else if (s.kind === 'cen') context.arc(x, y, 6, 0, 2 * Math.PI);
  else if (s.kind === 'int') { context.moveTo(x - 5, y - 5); context.lineTo(x + 5, y + 5); context.moveTo(x + 5, y - 5); context.lineTo(x - 5, y + 5); }
  else { context.moveTo(x, y - 6); context.lineTo(x + 6, y); context.lineTo(x, y + 6); context.lineTo(x - 6, y); context.closePath(); }
  context.stroke();
}

function drawWindow() {
  if (!view.press || !view.mouse || view.prompt.wants !== 'objects') return;
  const [x0, y0] = view.press, [x1, y1] = view.mouse;
  if (Math.hypot(x1 - x0, y1 - y0) < clickSlack) return;
  const crossing = x1 < x0;
  context.save();
  context.strokeStyle = crossing ? '#5fff87' : '#5fafff';
  context.fillStyle = crossing ? 'rgba(95,255,135,0.12)' : 'rgba(95,175,255,0.12)';
  context.setLineDash(crossing ? [6, 4] : []);
  context.fillRect(x0, y0, x1 - x0, y1 - y0);
  context.strokeRect(x0, y0, x1 - x0, y1 - y0);
  context.restore();
}

function draw() {
  const dpr = window.devicePixelRatio || 1;
  const w = Math.round(width() * dpr), h = Math.round(height() * dpr);
  if (canvas.width !== w || canvas.height !== h) { canvas.width = w; canvas.height = h; }
  context.setTransform(dpr, 0, 0, dpr, 0, 0);
  context.fillStyle = '#000';
  context.fillRect(0, 0, width(), height());
  const scene = view.scene;
  if (scene) {
    for (const im of scene.images) if (visible(im.box)) drawImage(im);
    drawDots();
    context.lineCap = context.lineJoin = 'round';
    for (const item of scene.items) if (visible(item.box)) drawItem(item);
    for (const t of scene.texts) if (visible(t.box)) drawText(t);
    for (const t of scene.temp) {
      context.strokeStyle = t.c;
      context.lineWidth = t.hl ? 3 : 1;
      context.setLineDash(t.hl ? [8, 4] : []);
      context.beginPath();
      tracePath(t.p, false);
      context.stroke();
      context.setLineDash([]);
    }
  }
  drawScaleBar();
  drawWindow();
  drawSnap();
  view.drawnAt = performance.now();
  sceneFollowsView();
}
