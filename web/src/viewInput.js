// The mouse and keys over the view. Plain presses, drags and releases (left or middle
// button, with Ctrl and Shift) become viewEvent statements in window coordinates (origin at
// the bottom-left corner); moves without a button become viewEvent -move. Alt with the left,
// middle or right button orbits, pans or zooms the camera, and so does the wheel (zoom),
// through viewCamera. Keys run the paint tool's hotkeys (B, S held; H, F) and the panels'
// actions (I intensity, Ctrl+F flood, Ctrl+Z undo, Ctrl+Shift+Z redo).

import * as THREE from 'three';

const buttonNames = { 0: 'left', 1: 'middle' };

const fixed = (v) => v.toFixed(9);
const vectorText = (v) => `${fixed(v.x)} ${fixed(v.y)} ${fixed(v.z)}`;

export function cameraStatement(eye, center, up) {
  return `viewCamera -eye ${vectorText(eye)} -center ${vectorText(center)} -up ${vectorText(up)};`;
}

// The camera after an Alt drag of (dx, dy) window pixels from `start` (the camera JSON).
export function movedCamera(start, mode, dx, dy) {
  const eye = new THREE.Vector3(...start.eye);
  const center = new THREE.Vector3(...start.center);
  const up = new THREE.Vector3(...start.up);
  const right = new THREE.Vector3(...start.right);
  const offset = eye.clone().sub(center);
  if (mode === 'orbit') {
    const yaw = new THREE.Quaternion().setFromAxisAngle(new THREE.Vector3(0, 1, 0), -dx * 0.01);
    const pitch = new THREE.Quaternion().setFromAxisAngle(right, dy * 0.01);
    const turn = yaw.multiply(pitch);
    offset.applyQuaternion(turn);
    up.applyQuaternion(turn);
    return { eye: center.clone().add(offset), center, up };
  }
  if (mode === 'pan') {
    const perPixel = (2 * offset.length() * Math.tan((start.fov * Math.PI) / 360)) / start.height;
    const shift = right.multiplyScalar(-dx * perPixel).add(up.clone().multiplyScalar(-dy * perPixel));
    return { eye: eye.add(shift), center: center.add(shift), up };
  }
  const factor = Math.exp(-dx * 0.01);
  return { eye: center.clone().add(offset.multiplyScalar(factor)), center, up };
}

export class ViewInput {
  constructor(canvas, session, model, actions) {
    this.canvas = canvas;
    this.actions = actions; // {undo, redo, flood, intensity}: the keys the panels carry out
    this.session = session;
    this.model = model;
    this.held = null; // 'left' | 'middle' while a viewEvent button is held
    this.cameraDrag = null; // {mode, x, y, start}
    canvas.addEventListener('contextmenu', (e) => e.preventDefault());
    canvas.addEventListener('pointerdown', (e) => this.down(e));
    canvas.addEventListener('pointermove', (e) => this.move(e));
    canvas.addEventListener('pointerup', (e) => this.up(e));
    canvas.addEventListener('wheel', (e) => this.wheel(e), { passive: false });
    window.addEventListener('keydown', (e) => this.key(e, true));
    window.addEventListener('keyup', (e) => this.key(e, false));
  }

  windowPosition(e) {
    const rect = this.canvas.getBoundingClientRect();
    const x = Math.round(e.clientX - rect.left);
    const y = Math.round(rect.height - (e.clientY - rect.top));
    return [Math.max(-32768, Math.min(32767, x)), Math.max(-32768, Math.min(32767, y))];
  }

  modifiers(e) {
    return `${e.ctrlKey ? ' -ctrl' : ''}${e.shiftKey ? ' -shift' : ''}`;
  }

  down(e) {
    const [x, y] = this.windowPosition(e);
    this.canvas.setPointerCapture(e.pointerId);
    if (e.altKey && this.model.camera) {
      const mode = e.button === 0 ? 'orbit' : e.button === 1 ? 'pan' : 'zoom';
      this.cameraDrag = { mode, x, y, start: this.model.camera };
      e.preventDefault();
      return;
    }
    const button = buttonNames[e.button];
    if (!button || this.held) return;
    this.held = button;
    this.session.update(`viewEvent -press ${x} ${y} -button ${button}${this.modifiers(e)};`);
    e.preventDefault();
  }

  move(e) {
    const [x, y] = this.windowPosition(e);
    if (this.cameraDrag) {
      const d = this.cameraDrag;
      const moved = movedCamera(d.start, d.mode, x - d.x, y - d.y);
      this.session.update(cameraStatement(moved.eye, moved.center, moved.up), 'camera');
      return;
    }
    if (this.held) {
      this.session.update(`viewEvent -drag ${x} ${y}${this.modifiers(e)};`);
    } else {
      this.session.update(`viewEvent -move ${x} ${y}${this.modifiers(e)};`, 'move');
    }
  }

  up(e) {
    const [x, y] = this.windowPosition(e);
    if (this.cameraDrag) {
      this.cameraDrag = null;
      return;
    }
    if (!this.held || buttonNames[e.button] !== this.held) return;
    this.held = null;
    this.session.update(`viewEvent -release ${x} ${y}${this.modifiers(e)};`);
  }

  wheel(e) {
    e.preventDefault();
    if (!this.model.camera) return;
    const moved = movedCamera(this.model.camera, 'zoom', -e.deltaY * 0.1, 0);
    this.session.update(cameraStatement(moved.eye, moved.center, moved.up), 'camera');
  }

  key(e, pressed) {
    const target = e.target;
    if (target && (target.tagName === 'INPUT' || target.tagName === 'TEXTAREA' || target.tagName === 'SELECT')) return;
    const key = e.key.toLowerCase();
    // Ctrl+F and Ctrl+Z are the browser's own otherwise (find, undo in a field).
    if (e.ctrlKey && (key === 'f' || key === 'z')) {
      e.preventDefault();
      if (!pressed || e.repeat) return;
      if (key === 'f') this.actions.flood();
      else if (e.shiftKey) this.actions.redo();
      else this.actions.undo();
      return;
    }
    if (e.repeat || e.ctrlKey || e.altKey || e.metaKey) return;
    const held = { b: '-pbs', s: '-psi' }[key];
    if (held) {
      this.session.update(`vrdl2Hotkey ${held} ${pressed ? 'true' : 'false'};`);
      return;
    }
    if (!pressed) return;
    if (key === 'h') this.session.update('vrdl2Hotkey -pth;');
    if (key === 'f') this.session.update('vrdl2Hotkey -pvf true;');
    if (key === 'i') {
      e.preventDefault();
      this.actions.intensity();
    }
  }
}
