function sortBy(key, descending) {
  var body = document.querySelector('#summary tbody');
  var rows = Array.prototype.slice.call(body.querySelectorAll('tr'));
  rows.sort(function (a, b) {
    var fa = a.classList.contains('failed'), fb = b.classList.contains('failed');
    if (fa !== fb) return fa ? 1 : -1;
    var va = a.getAttribute('data-' + key), vb = b.getAttribute('data-' + key);
    var na = parseFloat(va), nb = parseFloat(vb);
    var order = isNaN(na) || isNaN(nb) ? String(va).localeCompare(String(vb))
                                       : (na < nb ? -1 : na > nb ? 1 : 0);
    return descending ? -order : order;
  });
  rows.forEach(function (row) { body.appendChild(row); });
  document.getElementById('summary').setAttribute('data-sorted',
      (descending ? '-' : '') + key);
}
document.querySelectorAll('#summary thead th').forEach(function (th) {
  th.addEventListener('click', function () {
    var key = th.getAttribute('data-key');
    var table = document.getElementById('summary');
    sortBy(key, table.getAttribute('data-sorted') === key);
  });
});
document.querySelectorAll('select.threshold').forEach(function (select) {
  select.addEventListener('change', function () {
    var image = document.getElementById(select.getAttribute('data-image'));
    image.src = select.getAttribute('data-folder') + '/' + select.value;
    image.parentNode.href = image.src;
  });
});
var match = /^#sort=(-?)([a-z0-9_]+)$/.exec(location.hash);
if (match) sortBy(match[2], match[1] === '-');
