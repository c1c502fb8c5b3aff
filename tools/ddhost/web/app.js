// The page of ddhost serve. It talks to the server only through the routes of docs/web.md.
'use strict';

const TEXTS = {
  en: {
    language: 'Language', view_menu: 'Device menu', view_frames: 'Frame log', refresh: 'Read the open menus again',
    show_help: 'Help texts', reload: 'Reload', capture: 'Download capture (pcap)', time: 'Time',
    direction: 'Direction', command: 'Command', summary: 'Summary', abort: 'Abort', copy: 'Copy transcript',
    close: 'Close', edit: 'Edit', write: 'Write', cancel: 'Cancel', run: 'Run', limits: 'limits',
    written: 'written', no_value: '(no value)', request: 'request', reply: 'reply', no_reply: 'no reply',
    ended: 'ended', aborted: 'ended by abort', failed: 'failed', copied: 'copied', chars: 'characters',
    current: 'now', number: 'No.', warning: 'the device warns',
    view_config: 'Configuration', config_save: 'Save the configuration (upload file)', config_file: 'Configuration file',
    config_compare: 'Compare with the device', config_preview: 'Preview the restore', label: 'Value',
    in_file: 'In the file', on_device: 'On the device', same: 'The device holds the values of the file.',
    before: 'Now', after: 'Restored', skipped: 'Skipped', confirm: 'Write these values', not_there: '(not there)',
    restored: 'Restored', nothing_to_write: 'Nothing to write.',
    view_monitor: 'Monitor', trend: 'Trend of the last 10 minutes', csv: 'Download the samples (CSV)',
    last_sample: 'Last sample', paused: 'Paused', waiting: 'Waiting for the first sample',
    sev_ok: 'Device OK', sev_info: 'Information', sev_warning: 'Warning', sev_error: 'Error', minutes: 'min',
  },
  de: {
    language: 'Sprache', view_menu: 'Gerätemenü', view_frames: 'Telegramme', refresh: 'Offene Menüs neu lesen',
    show_help: 'Hilfetexte', reload: 'Neu laden', capture: 'Mitschnitt herunterladen (pcap)', time: 'Zeit',
    direction: 'Richtung', command: 'Kommando', summary: 'Inhalt', abort: 'Abbrechen', copy: 'Protokoll kopieren',
    close: 'Schließen', edit: 'Ändern', write: 'Schreiben', cancel: 'Verwerfen', run: 'Starten', limits: 'Grenzen',
    written: 'geschrieben', no_value: '(kein Wert)', request: 'Anfrage', reply: 'Antwort', no_reply: 'keine Antwort',
    ended: 'beendet', aborted: 'abgebrochen', failed: 'fehlgeschlagen', copied: 'kopiert', chars: 'Zeichen',
    current: 'jetzt', number: 'Nr.', warning: 'das Gerät warnt',
    view_config: 'Konfiguration', config_save: 'Konfiguration sichern (Upload-Datei)', config_file: 'Konfigurationsdatei',
    config_compare: 'Mit dem Gerät vergleichen', config_preview: 'Wiederherstellen: Vorschau', label: 'Wert',
    in_file: 'In der Datei', on_device: 'Im Gerät', same: 'Das Gerät hat die Werte der Datei.',
    before: 'Jetzt', after: 'Wiederhergestellt', skipped: 'Ausgelassen', confirm: 'Diese Werte schreiben',
    not_there: '(nicht vorhanden)', restored: 'Wiederhergestellt', nothing_to_write: 'Nichts zu schreiben.',
    view_monitor: 'Messwerte', trend: 'Verlauf der letzten 10 Minuten', csv: 'Messwerte herunterladen (CSV)',
    last_sample: 'Letzte Messung', paused: 'Angehalten', waiting: 'Warte auf die erste Messung',
    sev_ok: 'Gerät in Ordnung', sev_info: 'Hinweis', sev_warning: 'Warnung', sev_error: 'Fehler', minutes: 'min',
  },
  fr: {
    language: 'Langue', view_menu: 'Menu de l’appareil', view_frames: 'Journal des trames',
    refresh: 'Relire les menus ouverts', show_help: 'Textes d’aide', reload: 'Recharger',
    capture: 'Télécharger la capture (pcap)', time: 'Heure', direction: 'Sens', command: 'Commande',
    summary: 'Contenu', abort: 'Interrompre', copy: 'Copier le journal', close: 'Fermer', edit: 'Modifier',
    write: 'Écrire', cancel: 'Annuler', run: 'Lancer', limits: 'limites', written: 'écrit',
    no_value: '(pas de valeur)', request: 'requête', reply: 'réponse', no_reply: 'pas de réponse',
    ended: 'terminé', aborted: 'interrompu', failed: 'échec', copied: 'copié', chars: 'caractères',
    current: 'actuel', number: 'N°', warning: 'l’appareil avertit',
    view_config: 'Configuration', config_save: 'Sauvegarder la configuration (fichier)',
    config_file: 'Fichier de configuration', config_compare: 'Comparer avec l’appareil',
    config_preview: 'Aperçu de la restauration', label: 'Valeur', in_file: 'Dans le fichier',
    on_device: 'Dans l’appareil', same: 'L’appareil a les valeurs du fichier.', before: 'Actuel',
    after: 'Restauré', skipped: 'Ignorés', confirm: 'Écrire ces valeurs', not_there: '(absent)',
    restored: 'Restauré', nothing_to_write: 'Rien à écrire.',
    view_monitor: 'Mesures', trend: 'Tendance des 10 dernières minutes', csv: 'Télécharger les mesures (CSV)',
    last_sample: 'Dernière mesure', paused: 'En pause', waiting: 'En attente de la première mesure',
    sev_ok: 'Appareil en ordre', sev_info: 'Information', sev_warning: 'Avertissement', sev_error: 'Erreur',
    minutes: 'min',
  },
  // Romanized as the device model writes its own Japanese texts (nn, si, tu, ltu, a long vowel as -).
  ja: {
    language: 'genngo', view_menu: 'debaisu menyu-', view_frames: 'fure-mu rogu',
    refresh: 'hiraita menyu-wo sai yomikomi', show_help: 'herupu', reload: 'sai yomikomi',
    capture: 'kyaputya-wo daunnro-do (pcap)', time: 'zikoku', direction: 'houkou', command: 'komanndo',
    summary: 'naiyou', abort: 'tyuusi', copy: 'kirokuwo kopi-', close: 'toziru', edit: 'hennsyuu',
    write: 'kakikomi', cancel: 'kyannseru', run: 'ziltukou', limits: 'hanni', written: 'kakikomimasita',
    no_value: '(atai nasi)', request: 'rikuesuto', reply: 'outou', no_reply: 'outou nasi',
    ended: 'syuuryou', aborted: 'tyuusi saremasita', failed: 'siltupai', copied: 'kopi- simasita',
    chars: 'mozi', current: 'gennzai', number: 'No.', warning: 'debaisuno keikoku',
    view_config: 'konnfigyure-syonn', config_save: 'konnfigyure-syonnwo hozonn (altupuro-do fairu)',
    config_file: 'konnfigyure-syonn fairu', config_compare: 'debaisuto hikaku',
    config_preview: 'hukugennno purebyu-', label: 'atai', in_file: 'fairu', on_device: 'debaisu',
    same: 'debaisuwa fairuno ataiwo moltuteimasu.', before: 'gennzai', after: 'hukugenngo',
    skipped: 'sukiltupu', confirm: 'kono ataiwo kakikomu', not_there: '(nasi)', restored: 'hukugenn simasita',
    nothing_to_write: 'kakikomu monowa arimasenn.',
    view_monitor: 'monita-', trend: 'kako 10 hunnno torenndo', csv: 'sannpuruwo daunnro-do (CSV)',
    last_sample: 'saisinnno sannpuru', paused: 'teisi tyuu', waiting: 'saisyono sannpuruwo maltuteimasu',
    sev_ok: 'debaisu seizyou', sev_info: 'zyouhou', sev_warning: 'keikoku', sev_error: 'era-', minutes: 'hunn',
  },
};

const state = {
  lang: localStorage.getItem('ddhost.lang'),  // null: the server's language (serve --lang)
  open: new Set(JSON.parse(localStorage.getItem('ddhost.open') || '[]')),
  helpShown: false,
  methodStep: null,
  methodRevision: 0,
  countdown: null,
  transcript: '',
  events: null,  // the EventSource, opened again when the language changes
  trend: [],     // the primary value's samples: {time, value, unit}
};

const $ = (id) => document.getElementById(id);
const t = (key) => (TEXTS[state.lang] && TEXTS[state.lang][key]) || TEXTS.en[key] || key;

function el(tag, props = {}, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(props)) {
    if (key === 'class') node.className = value;
    else if (key === 'text') node.textContent = value;
    else if (key.startsWith('on')) node.addEventListener(key.slice(2), value);
    else if (value !== undefined && value !== null && value !== false) node.setAttribute(key, value === true ? '' : value);
  }
  for (const child of children) if (child) node.append(child);
  return node;
}

// One request to the API; a failure throws with the server's message and status.
async function api(method, path, body) {
  const options = { method, headers: {} };
  if (body !== undefined) {
    options.headers['Content-Type'] = 'application/json';
    options.body = JSON.stringify(body);
  }
  const response = await fetch(path, options);
  let data;
  try {
    data = await response.json();
  } catch (e) {
    data = { error: response.statusText };
  }
  if (!response.ok) {
    const error = new Error(data.error || response.statusText);
    error.status = data.status;
    throw error;
  }
  return data;
}
const query = (params) => new URLSearchParams(state.lang ? { ...params, lang: state.lang } : params).toString();
const lang = () => (state.lang ? { lang: state.lang } : {});

function toast(message) {
  const box = $('toast');
  box.textContent = message;
  box.hidden = false;
  clearTimeout(toast.timer);
  toast.timer = setTimeout(() => { box.hidden = true; }, 6000);
}

function applyTexts() {
  document.documentElement.lang = state.lang || 'en';
  for (const node of document.querySelectorAll('[data-text]')) node.textContent = t(node.dataset.text);
  if (state.lang) $('language').value = state.lang;
}

// ---- header ------------------------------------------------------------------------------------

async function loadDevice() {
  try {
    const device = await api('GET', '/api/device?' + query({}));
    if (!state.lang) {
      state.lang = device.language;
      applyTexts();
    }
    const values = device.values;
    $('tag').textContent = values.tag.text || '—';
    const list = $('identity-values');
    list.replaceChildren();
    for (const [name, value] of Object.entries(values)) {
      if (name === 'tag') continue;
      list.append(el('div', {}, el('dt', { text: value.label }), el('dd', { text: value.text, 'data-name': name })));
    }
    $('link').textContent = device.link;
    if (device.method && device.method.running) showMethod(device.method);
  } catch (e) {
    toast(e.message);
  }
}

// ---- menu tree ---------------------------------------------------------------------------------

function saveOpen() { localStorage.setItem('ddhost.open', JSON.stringify([...state.open])); }

function valueText(v) {
  if (v.text === '' && v.value === null) return t('no_value');
  return v.text;
}

function updateRow(v) {
  for (const row of document.querySelectorAll(`[data-name="${CSS.escape(v.name)}"]`)) {
    const value = row.querySelector('.value');
    const unit = row.querySelector('.unit');
    if (value) value.textContent = valueText(v);
    if (unit) unit.textContent = v.unit;
  }
}

// Runs of at least four variables labelled "TEXT n" become a table, with a column for each run
// of the same length (the linearization points: level and volume).
function groupTables(items) {
  const out = [];
  let i = 0;
  while (i < items.length) {
    const m = items[i].kind === 'variable' && /^(.*?)\s*(\d+)$/.exec(items[i].label);
    if (m) {
      let j = i;
      while (j < items.length && items[j].kind === 'variable') {
        const n = /^(.*?)\s*(\d+)$/.exec(items[j].label);
        if (!n || n[1] !== m[1]) break;
        j++;
      }
      if (j - i >= 4) {
        const run = { title: m[1], items: items.slice(i, j) };
        const last = out[out.length - 1];
        if (last && last.kind === 'table' && last.columns[0].items.length === run.items.length) last.columns.push(run);
        else out.push({ kind: 'table', columns: [run] });
        i = j;
        continue;
      }
    }
    out.push(items[i]);
    i++;
  }
  return out;
}

async function renderMenu(container, name) {
  const menu = await api('GET', '/api/menu?' + query({ name }));
  const list = el('ul', { class: 'menu-items', role: 'group' });
  for (const item of groupTables(menu.items)) list.append(renderItem(item));
  container.replaceChildren(list);
}

function helpNode(text) {
  return text ? el('div', { class: 'help', hidden: !state.helpShown, text }) : null;
}

function renderItem(item) {
  if (item.kind === 'menu') {
    const li = el('li', { role: 'treeitem', 'data-menu': item.name });
    const body = el('div', {});
    const toggle = el('button', { type: 'button', class: 'submenu-toggle', 'aria-expanded': 'false', text: item.label });
    toggle.addEventListener('click', () => toggleMenu(item.name, toggle, body));
    li.append(toggle, body);
    if (state.open.has(item.name)) toggleMenu(item.name, toggle, body, true);
    return li;
  }
  if (item.kind === 'method') {
    return el('li', { role: 'treeitem', class: 'row', 'data-method': item.name },
      el('span', { class: 'label', text: item.label }), el('span'), el('span'),
      el('span', { class: 'actions' },
        el('button', { type: 'button', class: 'run', text: t('run'), onclick: () => startMethod(item.name) })),
      helpNode(item.help));
  }
  if (item.kind === 'table') return renderTable(item);
  const row = el('li', { role: 'treeitem', class: 'row', 'data-name': item.name },
    el('span', { class: 'label', text: item.label }),
    el('span', { class: 'value', text: valueText(item) }),
    el('span', { class: 'unit', text: item.unit }),
    el('span', { class: 'actions' },
      item.writable ? el('button', { type: 'button', class: 'edit', text: t('edit'), onclick: () => openEditor(row, item.name) }) : null),
    helpNode(item.help));
  return row;
}

function renderTable(group) {
  const li = el('li', { role: 'treeitem' });
  const table = el('table', { class: 'table-group' });
  table.append(el('tr', {}, el('th', { text: t('number') }), ...group.columns.map((c) => el('th', { text: c.title }))));
  const editorRow = el('div', { class: 'row' });
  group.columns[0].items.forEach((first, index) => {
    const cells = group.columns.map((column) => {
      const v = column.items[index];
      const cell = el('td', { 'data-name': v.name }, el('span', { class: 'value', text: valueText(v) }), ' ',
        el('span', { class: 'unit', text: v.unit }));
      if (v.writable) cell.append(' ', el('button', { type: 'button', class: 'edit', text: t('edit'), 'aria-label': `${t('edit')} ${v.label}`, onclick: () => openEditor(editorRow, v.name) }));
      return cell;
    });
    table.append(el('tr', {}, el('td', { text: String(index + 1) }), ...cells));
  });
  li.append(table, editorRow);
  return li;
}

async function toggleMenu(name, toggle, body, opening = toggle.getAttribute('aria-expanded') !== 'true') {
  toggle.setAttribute('aria-expanded', opening ? 'true' : 'false');
  if (!opening) {
    state.open.delete(name);
    body.replaceChildren();
  } else {
    state.open.add(name);
    try {
      await renderMenu(body, name);
    } catch (e) {
      toast(e.message);
    }
  }
  saveOpen();
}

async function loadTree() {
  try {
    await renderMenu($('tree'), 'root_menu');
  } catch (e) {
    toast(e.message);
  }
}

// The variables of the open menus, read from the device again.
async function refreshOpen() {
  const names = [...new Set([...document.querySelectorAll('#tree [data-name]')].map((n) => n.dataset.name))];
  for (let i = 0; i < names.length; i += 300) {
    try {
      const read = await api('POST', '/api/read', { names: names.slice(i, i + 300), ...lang() });
      Object.values(read.values).forEach(updateRow);
    } catch (e) {
      toast(e.message);
      return;
    }
  }
}

// ---- editors -----------------------------------------------------------------------------------

function closeEditors() { for (const editor of document.querySelectorAll('.editor')) editor.remove(); }

async function openEditor(row, name) {
  closeEditors();
  let v;
  try {
    v = await api('GET', '/api/variable?' + query({ name }));
  } catch (e) {
    toast(e.message);
    return;
  }
  const id = 'edit-' + name;
  const ed = v.editor;
  let input;
  let hint = '';
  if (ed.type === 'enum') {
    input = el('select', { id });
    for (const entry of ed.entries) {
      const option = el('option', { value: String(entry.value), text: entry.text });
      if (v.value === entry.value) option.selected = true;
      input.append(option);
    }
  } else if (ed.type === 'date') {
    input = el('input', { id, type: 'date', value: v.text });
  } else if (ed.type === 'text') {
    // Packed text: upper-case letters, digits, blanks and punctuation, as many as the field holds.
    input = el('input', { id, type: 'text', value: v.value || '', maxlength: ed.length, size: Math.max(ed.length || 8, 8), pattern: '[ -_]*', spellcheck: 'false' });
    input.addEventListener('input', () => { input.value = input.value.toUpperCase(); });
    hint = `${ed.length} ${t('chars')}, A–Z 0–9`;
  } else {
    input = el('input', { id, type: 'text', inputmode: ed.type === 'integer' ? 'numeric' : 'decimal', value: v.value === null ? '' : String(v.value), size: 12 });
    const shown = (x) => String(Number.isInteger(x) ? x : +x.toFixed(3));
    if (typeof ed.min === 'number' && typeof ed.max === 'number') hint = `${t('limits')} ${shown(ed.min)} … ${shown(ed.max)} ${v.unit}`.trim();
  }
  const result = el('span', { class: 'result', role: 'status', 'aria-live': 'polite' });
  const form = el('form', { class: 'editor', 'data-editor': name },
    el('label', { for: id, class: 'visually-hidden', text: v.label }), input,
    ed.type !== 'enum' && ed.type !== 'date' && v.unit ? el('span', { class: 'unit', text: v.unit }) : null,
    hint ? el('span', { class: 'limits', text: hint }) : null,
    el('button', { type: 'submit', text: t('write') }),
    el('button', { type: 'button', text: t('cancel'), onclick: () => form.remove() }),
    result, helpNode(v.help));
  if (form.querySelector('.help')) form.querySelector('.help').hidden = false;
  // Escape drops the edit; Enter writes, from the entry list too (a list does not submit by itself).
  form.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      form.remove();
    } else if (event.key === 'Enter' && event.target === input && input.tagName === 'SELECT') {
      event.preventDefault();
      form.requestSubmit();
    }
  });
  form.addEventListener('submit', async (event) => {
    event.preventDefault();
    result.className = 'result';
    result.textContent = '…';
    try {
      const written = await api('POST', '/api/write', { name, value: input.value, ...lang() });
      updateRow(written);
      Object.values(written.refreshed).forEach(updateRow);
      let text = `✓ ${t('written')}: ${written.text} ${written.unit}`.trim();
      if (written.warning) text += ` — ${t('warning')}: ${written.warning}`;
      result.className = 'result ok';
      result.textContent = text;
      if (Object.keys(written.refreshed).length) loadDevice();
    } catch (e) {
      result.className = 'result refused';
      result.textContent = e.message;
    }
  });
  row.append(form);
  input.focus();
}

// ---- methods -----------------------------------------------------------------------------------

async function startMethod(name) {
  try {
    showMethod(await api('POST', '/api/method/start', { method: name, ...lang() }));
  } catch (e) {
    toast(e.message);
  }
}

function showMethod(s) {
  // Events and answers to requests may arrive out of order: only a newer state counts.
  if (!s || !s.method || s.revision < state.methodRevision) return;
  state.methodRevision = s.revision;
  const dialog = $('method');
  if (!dialog.open) {
    if (!s.running) return;  // a run that ended before this page saw it
    dialog.showModal();
  }
  $('method-title').textContent = s.label || s.method;
  state.transcript = s.transcript.join('\n');
  const transcript = $('method-transcript');
  transcript.textContent = state.transcript;
  transcript.scrollTop = transcript.scrollHeight;
  const step = s.step;
  const prompt = step && step.type === 'prompt';
  const delay = step && step.type === 'delay';
  $('method-prompt').hidden = !prompt;
  $('method-delay').hidden = !delay;
  $('method-end').hidden = s.running;
  const fresh = step && step.id !== state.methodStep;
  state.methodStep = step ? step.id : null;
  if (prompt && fresh) {
    $('method-prompt-text').textContent = step.text;
    $('method-current').textContent = step.current ? `${t('current')}: ${step.current}` : '';
    $('method-entry').value = '';
    $('method-entry').focus();
  }
  clearInterval(state.countdown);
  if (delay) {
    $('method-delay-text').textContent = step.text;
    let left = step.seconds;
    $('method-countdown').textContent = left;
    state.countdown = setInterval(() => { left = Math.max(0, left - 1); $('method-countdown').textContent = left; }, 1000);
    if (fresh) $('method-delay').querySelector('.abort').focus();
  }
  if (!s.running) {
    $('method-result').textContent = s.end === 'normal' ? t('ended') : s.end === 'aborted' ? t('aborted') : `${t('failed')}: ${s.error}`;
    $('method-close').focus();
  }
}

async function abortMethod() {
  try {
    await api('POST', '/api/method/abort', {});
  } catch (e) {
    toast(e.message);
  }
}

function closeMethod() {
  $('method').close();
  state.methodStep = null;
  loadDevice();
  refreshOpen();
}

function setupMethodDialog() {
  $('method-prompt').addEventListener('submit', async (event) => {
    event.preventDefault();
    try {
      await api('POST', '/api/method/answer', { step: state.methodStep, value: $('method-entry').value });
    } catch (e) {
      toast(e.message);
    }
  });
  for (const button of document.querySelectorAll('#method .abort')) button.addEventListener('click', abortMethod);
  // Escape aborts a running method, and closes the dialog of one that ended.
  $('method').addEventListener('cancel', (event) => {
    event.preventDefault();
    if ($('method-end').hidden) abortMethod();
    else closeMethod();
  });
  $('method-close').addEventListener('click', closeMethod);
  $('method-copy').addEventListener('click', async () => {
    try {
      await navigator.clipboard.writeText(state.transcript);
      toast(t('copied'));
    } catch (e) {
      const range = document.createRange();
      range.selectNodeContents($('method-transcript'));
      getSelection().removeAllRanges();
      getSelection().addRange(range);
    }
  });
}

// ---- configuration -----------------------------------------------------------------------------

const config = { name: '', text: '' };
const shownValue = (v) => (v ? `${v.text} ${v.unit}`.trim() : t('not_there'));

function table(headers, rows) {
  return el('table', { class: 'table-group config' },
    el('tr', {}, ...headers.map((h) => el('th', { text: h }))),
    ...rows.map((cells) => el('tr', {}, ...cells.map((c) => el('td', { text: c })))));
}

async function compareConfig() {
  const out = $('config-result');
  try {
    const result = await api('POST', '/api/config/compare', { name: config.name, text: config.text, ...lang() });
    out.replaceChildren(result.differences.length
      ? table([t('label'), t('in_file'), t('on_device')], result.differences.map((d) => [d.label, shownValue(d.file), shownValue(d.device)]))
      : el('p', { text: t('same') }));
  } catch (e) {
    out.replaceChildren(el('p', { class: 'result refused', text: e.message }));
  }
}

async function previewRestore() {
  const out = $('config-result');
  try {
    const plan = await api('POST', '/api/config/preview', { name: config.name, text: config.text });
    const parts = [];
    if (plan.notice) parts.push(el('p', { text: plan.notice }));
    parts.push(plan.writes.length
      ? table(['#', t('label'), t('before'), t('after')], plan.writes.map((w, i) => [String(i + 1), w.label, shownValue(w.before), shownValue(w.after)]))
      : el('p', { text: t('nothing_to_write') }));
    if (plan.skipped.length) {
      parts.push(el('h3', { text: t('skipped') }), el('ul', {}, ...plan.skipped.map((k) => el('li', { text: `${k.name}: ${k.reason}` }))));
    }
    if (plan.writes.length) {
      const confirm = el('button', { type: 'button', id: 'config-confirm', text: `${t('confirm')} (${plan.writes.length})` });
      confirm.addEventListener('click', () => restore(plan.writes.map((w) => ({ name: w.name, after: w.after }))));
      parts.push(el('div', { class: 'buttons' }, confirm));
    }
    out.replaceChildren(...parts);
    const confirm = $('config-confirm');
    if (confirm) confirm.focus();
  } catch (e) {
    out.replaceChildren(el('p', { class: 'result refused', text: e.message }));
  }
}

async function restore(writes) {
  const out = $('config-result');
  try {
    const done = await api('POST', '/api/config/restore', { name: config.name, text: config.text, writes, ...lang() });
    out.replaceChildren(el('p', { class: 'result ok', text: `✓ ${t('restored')}: ${done.written.length}` }),
      table([t('label'), t('after')], done.written.map((v) => [v.name, `${v.text} ${v.unit}`.trim()])));
  } catch (e) {
    out.replaceChildren(el('p', { class: 'result refused', text: e.message }));
  }
}

function setupConfig() {
  $('config-file').addEventListener('change', async () => {
    const file = $('config-file').files[0];
    config.name = file ? file.name : '';
    config.text = file ? await file.text() : '';
    $('config-compare').disabled = !file;
    $('config-preview').disabled = !file;
    $('config-result').replaceChildren();
  });
  $('config-compare').addEventListener('click', compareConfig);
  $('config-preview').addEventListener('click', previewRestore);
  // Escape drops a restore's preview without writing, as it aborts a method.
  $('config-result').addEventListener('keydown', (event) => {
    if (event.key !== 'Escape' || !$('config-confirm')) return;
    event.preventDefault();
    $('config-result').replaceChildren();
    $('config-preview').focus();
  });
}

// ---- frame log ---------------------------------------------------------------------------------

async function loadFrames() {
  try {
    const log = await api('GET', '/api/frames?last=200');
    const body = $('frames').querySelector('tbody');
    body.replaceChildren();
    for (const f of log.frames.reverse()) {
      const time = new Date(f.time * 1000).toISOString().slice(11, 23);
      const direction = f.direction === 'request' ? '→ ' + t('request') : '← ' + (f.hex ? t('reply') : t('no_reply'));
      body.append(el('tr', { class: f.direction }, el('td', { text: time }), el('td', { text: direction }),
        el('td', { text: f.command === null ? '' : String(f.command) }), el('td', { text: f.summary, title: f.hex })));
    }
  } catch (e) {
    toast(e.message);
  }
}

// ---- status and monitor ------------------------------------------------------------------------

const TREND_SECONDS = 600;

// The device status in words, coloured by its class: from GET /api/status, then each sample.
function showStatus(severity, conditions, error) {
  const box = $('status');
  const words = error ? [t('no_reply')] : [t('sev_' + severity), ...conditions];
  box.className = 'status-' + (error ? 'error' : severity);
  box.textContent = words.join(' · ');
  box.title = error || words.join('\n');
  box.dataset.severity = error ? 'error' : severity;
}

async function loadStatus() {
  try {
    const status = await api('GET', '/api/status?' + query({}));
    showStatus(status.severity, status.conditions);
  } catch (e) {
    toast(e.message);
  }
}

function showSample(sample) {
  const live = $('live');
  live.replaceChildren();
  const cards = $('monitor-values');
  cards.replaceChildren();
  sample.values.forEach((v, i) => {
    if (i) live.append(el('span', { class: 'sep', text: '·' }));
    live.append(el('span', { 'data-name': v.name, title: v.label, text: `${i ? '' : v.label + ' '}${v.text} ${v.unit}`.trim() }));
    cards.append(el('div', { class: 'monitor-value', 'data-name': v.name },
      el('div', { class: 'label', text: v.label }),
      el('div', {}, el('span', { class: 'reading', text: v.text || '—' }), el('span', { class: 'unit', text: v.unit }))));
  });
  const when = new Date(sample.time * 1000).toLocaleTimeString();
  $('monitor-state').className = sample.error ? 'failed' : '';
  $('monitor-state').textContent = `${t('last_sample')}: ${when}` + (sample.error ? ` — ${sample.error}` : '');
  $('monitor-conditions').replaceChildren(...sample.conditions.map((c) => el('li', { text: c })));
  showStatus(sample.severity, sample.conditions, sample.error);
}

function onMonitor(sample) {
  if (sample.busy || !sample.values) {
    // No values this time (a method holds the device): the last ones stay, marked as paused.
    $('monitor-state').className = 'paused';
    $('monitor-state').textContent = `${t('paused')}: ${sample.error}`;
    return;
  }
  showSample(sample);
  sample.values.forEach(updateRow);  // the same variables in the open menus
  if (!sample.error) {
    const pv = sample.values[0];
    state.trend.push({ time: sample.time, value: pv.value, unit: pv.unit });
    while (state.trend.length > TREND_SECONDS) state.trend.shift();
  }
  drawTrend();
}

async function loadMonitor() {
  try {
    const history = await api('GET', '/api/monitor?' + query({}));
    state.trend = history.samples.filter((s) => !s.error).map((s) => ({ time: s.time, value: s.values[0], unit: s.units[0] }));
    if (history.latest) showSample(history.latest);
    else $('monitor-state').textContent = t('waiting');
    drawTrend();
  } catch (e) {
    toast(e.message);
  }
}

// The primary value over the last minutes, in its current unit (a unit change starts the line anew).
function drawTrend() {
  const canvas = $('trend');
  const g = canvas.getContext('2d');
  const W = canvas.width, H = canvas.height, left = 70, right = 12, top = 22, bottom = 26;
  g.clearRect(0, 0, W, H);
  const last = state.trend[state.trend.length - 1];
  const now = last ? last.time : Date.now() / 1000;
  const points = last ? state.trend.filter((p) => p.unit === last.unit && typeof p.value === 'number' && now - p.time <= TREND_SECONDS) : [];
  canvas.dataset.points = String(points.length);
  canvas.setAttribute('aria-label', last ? `${t('trend')}: ${points.length}, ${last.value} ${last.unit}` : t('trend'));
  let low = Math.min(...points.map((p) => p.value)), high = Math.max(...points.map((p) => p.value));
  if (!points.length) { low = 0; high = 1; }
  const pad = Math.max((high - low) * 0.1, Math.abs(high) * 0.001, 0.01);
  low -= pad; high += pad;
  const x = (time) => left + (W - left - right) * (1 - (now - time) / TREND_SECONDS);
  const y = (value) => top + (H - top - bottom) * (high - value) / (high - low);
  g.font = '12px system-ui, sans-serif';
  g.strokeStyle = '#d5dbe1';
  g.fillStyle = '#5d6875';
  g.lineWidth = 1;
  for (let i = 0; i <= 4; i++) {
    const value = low + (high - low) * i / 4;
    g.beginPath(); g.moveTo(left, y(value)); g.lineTo(W - right, y(value)); g.stroke();
    g.textAlign = 'right';
    g.fillText(value.toFixed(Math.max(0, 3 - Math.floor(Math.log10(Math.max(high - low, 1e-6)) + 1))), left - 6, y(value) + 4);
  }
  for (let m = 0; m <= 10; m += 2) {
    const px = x(now - m * 60);
    g.beginPath(); g.moveTo(px, top); g.lineTo(px, H - bottom); g.stroke();
    g.textAlign = m ? 'center' : 'right';  // "now" ends at the chart's right edge
    g.fillText(m ? `−${m} ${t('minutes')}` : t('current'), m ? px : W - 4, H - 8);
  }
  if (last) {
    g.textAlign = 'left';
    g.fillText(last.unit, 6, 14);
  }
  g.strokeStyle = '#0b5cad';
  g.lineWidth = 2;
  g.beginPath();
  points.forEach((p, i) => {
    // A gap of more than a few samples (no page was open) is not bridged.
    if (i === 0 || p.time - points[i - 1].time > 5) g.moveTo(x(p.time), y(p.value));
    else g.lineTo(x(p.time), y(p.value));
  });
  g.stroke();
  if (points.length) {
    const p = points[points.length - 1];
    g.fillStyle = '#0b5cad';
    g.beginPath(); g.arc(x(p.time), y(p.value), 3.5, 0, 2 * Math.PI); g.fill();
  }
}

// ---- views, language, events -------------------------------------------------------------------

function showView(view) {
  for (const button of document.querySelectorAll('#views button')) button.setAttribute('aria-pressed', String(button.dataset.view === view));
  for (const section of document.querySelectorAll('main > section')) section.hidden = section.id !== 'view-' + view;
  if (view === 'frames') loadFrames();
}

// The events of this page, in its language: method steps and the monitor's samples.
function listen() {
  if (state.events) state.events.close();
  const events = new EventSource('/api/events?' + query({}));
  events.addEventListener('method', (event) => showMethod(JSON.parse(event.data)));
  events.addEventListener('monitor', (event) => onMonitor(JSON.parse(event.data)));
  state.events = events;
}

function setup() {
  applyTexts();
  $('language').addEventListener('change', () => {
    state.lang = $('language').value;
    localStorage.setItem('ddhost.lang', state.lang);
    applyTexts();
    loadDevice();
    loadTree();
    loadStatus();
    loadMonitor();
    listen();
  });
  for (const button of document.querySelectorAll('#views button')) button.addEventListener('click', () => showView(button.dataset.view));
  $('refresh').addEventListener('click', refreshOpen);
  $('frames-reload').addEventListener('click', loadFrames);
  $('show-help').addEventListener('change', () => {
    state.helpShown = $('show-help').checked;
    for (const help of document.querySelectorAll('#tree .help')) help.hidden = !state.helpShown;
  });
  setupMethodDialog();
  setupConfig();
  loadDevice();
  loadTree();
  loadStatus();
  loadMonitor();
  listen();
}

document.addEventListener('DOMContentLoaded', setup);
