// The page's link to the session: every request carries the token; view updates go one at a
// time, and what piles up meanwhile (mouse drags) goes in the next request as one script, so
// a slow redraw delays the view but drops no stroke. Moves and camera edits only keep their
// latest value.

import { decodeUpdate } from './updateFormat.js';

const token = new URLSearchParams(window.location.search).get('token') || '';

function headers() {
  return { 'X-Vrdl2-Token': token, 'Content-Type': 'text/plain' };
}

// The values of every "// Result: ... //" line of a run, in order.
export function resultsOf(run) {
  if (!run) return [];
  const values = [];
  for (const line of run.lines) {
    const match = /^\/\/ Result: (.*) \/\/$/s.exec(line.text);
    if (match) values.push(match[1]);
  }
  return values;
}

// The value of the last "// Result: ... //" line of a run, or null.
export function resultOf(run) {
  const values = resultsOf(run);
  return values.length > 0 ? values[values.length - 1] : null;
}

export class Session {
  constructor(onUpdate, onError) {
    this.onUpdate = onUpdate; // (decoded update) => void
    this.onError = onError; // (message) => void
    this.onBusy = () => {}; // (requests still waiting for the server) => void
    this.busy = 0;
    this.serial = 0;
    this.pending = []; // {script, kind, resolve}
    this.inFlight = false;
    this.bytesReceived = 0;
  }

  // Counts the requests the server has not answered yet, so that the page can show that it
  // waits (a long command) while it stays responsive.
  track(delta) {
    this.busy += delta;
    this.onBusy(this.busy);
  }

  // Runs a script apart from the view updates; resolves to {ok, lines}, or to null when the
  // request failed (the failure goes to onError).
  async run(script) {
    this.track(1);
    try {
      const response = await fetch('./api/run', { method: 'POST', headers: headers(), body: script });
      if (!response.ok) throw new Error(`${response.status}: ${await response.text()}`);
      return await response.json();
    } catch (error) {
      this.onError(String(error));
      return null;
    } finally {
      this.track(-1);
    }
  }

  // Runs script (may be empty) and then brings the view up to date; resolves to the run's
  // {ok, lines} (null for an empty script). kind "move" or "camera" replaces a waiting one of
  // the same kind; "script" is sent on its own.
  update(script, kind = 'event') {
    return new Promise((resolve) => {
      if (kind === 'move' || kind === 'camera') {
        const waiting = this.pending.find((p) => p.kind === kind);
        if (waiting) {
          const previous = waiting.resolve;
          waiting.script = script;
          waiting.resolve = (run) => {
            previous(run);
            resolve(run);
          };
          this.pump();
          return;
        }
      }
      this.pending.push({ script, kind, resolve });
      this.pump();
    });
  }

  async pump() {
    if (this.inFlight || this.pending.length === 0) return;
    let batch;
    if (this.pending[0].kind === 'script') {
      batch = [this.pending.shift()];
    } else {
      const end = this.pending.findIndex((p) => p.kind === 'script');
      batch = this.pending.splice(0, end < 0 ? this.pending.length : end);
    }
    this.inFlight = true;
    this.track(1);
    let run = null;
    try {
      const body = batch.map((p) => p.script).filter((s) => s.length > 0).join('\n');
      const response = await fetch(`./api/update?base=${this.serial}`, {
        method: 'POST',
        headers: headers(),
        body,
      });
      if (!response.ok) throw new Error(`${response.status}: ${await response.text()}`);
      const update = decodeUpdate(await response.arrayBuffer());
      this.bytesReceived += update.bytes;
      this.serial = update.json.serial;
      run = update.json.run;
      // Scripts are logged by whoever sent them; view events only here.
      update.kind = batch[0].kind;
      this.onUpdate(update);
    } catch (error) {
      this.onError(String(error));
    }
    this.inFlight = false;
    this.track(-1);
    for (const p of batch) p.resolve(run);
    this.pump();
  }
}
