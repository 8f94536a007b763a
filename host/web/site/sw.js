// The page's offline copy: every file of the site, cached whole when the
// worker installs and served from there. A site of another version comes
// with another worker (its version and file list differ), which caches its
// own files, takes over at once and drops the old copy.
"use strict";
const kVersion = "@VERSION@";
const kFiles = @FILES@;
const kCache = "qvane-" + kVersion;
const kPrefix = "qvane-";

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(kCache)
    .then((cache) => cache.addAll(kFiles.map((name) => new Request(name, { cache: "reload" }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith(kPrefix) && n !== kCache)
                                      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The page's address answers with index.html whatever its query
// (?lines=50, ?keys=1); every other file by its name. What the copy lacks
// comes from the network.
self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  const scope = new URL("./", self.registration.scope).href;
  const url = new URL(request.url);
  const page = request.mode === "navigate" || url.href.split("?")[0] === scope;
  event.respondWith(caches.open(kCache).then((cache) =>
    cache.match(page ? "index.html" : request, { ignoreSearch: page })
      .then((found) => found || fetch(request))));
});
