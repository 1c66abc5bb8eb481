// The redraw's UI drawables over the 3D view, drawn as the host records them: 3D circles as
// 64-segment polylines projected with the host's formulas, 2D circles, lines and texts at
// their window coordinates (origin bottom-left, so y is flipped for the canvas).

function cssColor(c) {
  const channel = (v) => Math.round(255 * Math.min(1, Math.max(0, v)));
  return `rgb(${channel(c[0])}, ${channel(c[1])}, ${channel(c[2])})`;
}

const dot = (a, b) => a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
const cross = (a, b) => [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]];
const normalize = (a) => {
  const length = Math.hypot(a[0], a[1], a[2]) || 1;
  return [a[0] / length, a[1] / length, a[2] / length];
};

// World point to window coordinates; null behind the eye.
export function worldToWindow(camera, p) {
  const q = [p[0] - camera.eye[0], p[1] - camera.eye[1], p[2] - camera.eye[2]];
  const z = dot(q, camera.forward);
  if (z <= 0) return null;
  const h = Math.tan((camera.fov * Math.PI) / 360);
  const a = camera.width / camera.height;
  return [
    (dot(q, camera.right) / (z * h * a) + 1) * camera.width / 2,
    (dot(q, camera.up) / (z * h) + 1) * camera.height / 2,
  ];
}

function circlePoints(d) {
  const n = normalize(d.normal);
  const helper = Math.abs(n[0]) < 0.9 ? [1, 0, 0] : [0, 1, 0];
  const e1 = normalize(cross(n, helper));
  const e2 = cross(n, e1);
  const points = [];
  for (let k = 0; k <= 64; ++k) {
    const t = (2 * Math.PI * k) / 64;
    const c = Math.cos(t) * d.radius;
    const s = Math.sin(t) * d.radius;
    points.push([d.center[0] + c * e1[0] + s * e2[0], d.center[1] + c * e1[1] + s * e2[1],
      d.center[2] + c * e1[2] + s * e2[2]]);
  }
  return points;
}

export function drawOverlay(canvas, model) {
  const context = canvas.getContext('2d');
  context.clearRect(0, 0, canvas.width, canvas.height);
  if (!model.redraw || !model.camera) return;
  const height = canvas.height;
  const camera = model.camera;
  for (const d of model.redraw.drawables) {
    context.strokeStyle = cssColor(d.color);
    context.fillStyle = cssColor(d.color);
    context.lineWidth = d.lineWidth || 1;
    context.setLineDash(d.lineStyle === 'solid' ? [] : [4, 3]);
    context.beginPath();
    if (d.kind === 'circle') {
      let started = false;
      for (const p of circlePoints(d)) {
        const w = worldToWindow(camera, p);
        if (!w) {
          started = false;
          continue;
        }
        if (started) context.lineTo(w[0], height - w[1]);
        else context.moveTo(w[0], height - w[1]);
        started = true;
      }
      if (d.filled) context.fill();
      else context.stroke();
    } else if (d.kind === 'circle2d') {
      context.arc(d.center[0], height - d.center[1], d.radius, 0, 2 * Math.PI);
      if (d.filled) context.fill();
      else context.stroke();
    } else if (d.kind === 'line2d') {
      context.moveTo(d.from[0], height - d.from[1]);
      context.lineTo(d.to[0], height - d.to[1]);
      context.stroke();
    } else if (d.kind === 'text2d') {
      context.font = '13px sans-serif';
      context.textAlign = d.alignment;
      context.textBaseline = 'bottom';
      const x = d.position[0];
      const y = height - d.position[1];
      if (d.background) {
        const width = context.measureText(d.text).width;
        const left = d.alignment === 'center' ? x - width / 2 : d.alignment === 'right' ? x - width : x;
        context.fillStyle = cssColor(d.background);
        context.fillRect(left - 2, y - 15, width + 4, 17);
        context.fillStyle = cssColor(d.color);
      }
      context.fillText(d.text, x, y);
    }
  }
}
