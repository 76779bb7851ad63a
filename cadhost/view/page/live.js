'use strict';

// Live: the event stream names the scene's revision and the prompt that waits; the scene is
// asked for by the region the page shows, anew after each change and when the view leaves it.

let loading = null;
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
    const wanted = wantedRegion();
    const query = new URLSearchParams({ x0: wanted.x0, y0: wanted.y0, x1: wanted.x1, y1: wanted.y1, px: wanted.px });
    const response = await fetch('scene?' + query.toString(), { cache: 'no-store' });
    if (!response.ok) throw new Error('scene: ' + response.status);
    const shown = Number(response.headers.get('X-Scene-Revision'));
    const scene = await response.json();
    scene.asked = wanted;
    view.scene = prepare(scene);
    view.shownRevision = shown;
    showPrompt();
    draw();
  } catch (error) {
    retry = true; // cadhost was busy (a command or a dialog holds it): ask again soon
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
