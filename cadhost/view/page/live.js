'use strict';

// Live: the event stream names the scene's revision and the prompt that waits; the scene is
// asked for by the region the page shows when the view leaves it, and after a change only what
// changed in the part held (cadhost sends the part anew where it cannot tell).

let loading = null;
view.merged = 0; // changes merged into the part held, for a look in the console
view.parts = 0;  // parts asked for whole
async function loadScene() {
  if (loading) { loading.again = true; return; }
  loading = { again: false };
  let retry = false;
  try {
    const first = view.scene === null;
    if (first) { // the first picture shows the drawing's extents
      const response = await fetch('extents', { cache: 'no-store' });
      if (!response.ok) throw new Error('extents: ' + response.status);
      const found = await response.json();
      if (found.extents) fitView(found.extents);
    }
    const held = view.scene;
    const changes = held && held.region && held.asked && !sceneIsStale() && view.shownRevision >= 0;
    const wanted = changes ? held.asked : wantedRegion();
    const query = new URLSearchParams({ x0: wanted.x0, y0: wanted.y0, x1: wanted.x1, y1: wanted.y1, px: wanted.px });
    if (changes) query.set('since', view.shownRevision);
    const asked = performance.now();
    const response = await fetch((changes ? 'delta?' : 'scene?') + query.toString(), { cache: 'no-store' });
    if (!response.ok) throw new Error('scene: ' + response.status);
    const shown = Number(response.headers.get('X-Scene-Revision'));
    const scene = await response.json();
    view.lastAnswerMs = performance.now() - asked; // for a look in the console
    if (!scene.delta) {
      scene.asked = wanted;
      view.scene = prepare(scene);
      view.shownRevision = shown;
      ++view.parts;
    } else if (view.scene === held && sameGrid(held, scene)) {
      mergeDelta(held, scene);
      view.shownRevision = shown;
      ++view.merged;
    } else {
      view.shownRevision = -1; // what came does not fit what is held: the part anew
    }
    showPrompt();
    draw();
  } catch (error) {
    retry = true; // cadhost was busy (a command holds it): ask again soon
  } finally {
    const again = loading.again;
    loading = null;
    if (retry) setTimeout(loadScene, 300);
    else if (again || view.shownRevision < view.revision || sceneIsStale()) loadScene();
  }
}

const events = new EventSource('events');
events.onmessage = (message) => {
  const data = JSON.parse(message.data);
  view.prompt = { serial: data.prompt, wants: data.wants, answered: data.answered };
  if (data.revision !== view.revision) {
    view.revision = data.revision;
    loadScene();
  }
  if (view.prompt.wants !== 'point') view.snap = null;
  showPrompt();
  draw();
};
view.ready = true;
draw();
