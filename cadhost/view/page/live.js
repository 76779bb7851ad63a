'use strict';

// Live: the event stream names the scene's revision and the prompt that waits.

let loading = null;
async function loadScene(revision) {
  if (loading) { loading.again = true; return; }
  loading = { again: false };
  try {
    const response = await fetch('scene', { cache: 'no-store' });
    const shown = Number(response.headers.get('X-Scene-Revision'));
    const first = view.scene === null;
    view.scene = prepare(await response.json());
    view.shownRevision = shown;
    if (first) view.zoomExtents();
    showPrompt();
    draw();
  } finally {
    const again = loading.again;
    loading = null;
    if (again || view.shownRevision < view.revision) loadScene(view.revision);
  }
}

const events = new EventSource('events');
events.onmessage = (message) => {
  const data = JSON.parse(message.data);
  view.prompt = { serial: data.prompt, wants: data.wants, answered: data.answered };
  if (data.revision !== view.revision) {
    view.revision = data.revision;
    loadScene(data.revision);
  }
  if (view.prompt.wants !== 'point') view.snap = null;
  showPrompt();
  draw();
};
view.ready = true;
draw();
