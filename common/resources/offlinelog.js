/*
 * Script of the HTML offline logs. The logs call the functions below by
 * name; the page loads jQuery (3.x) before this file.
 */

var COLLAPSED_MARK = '&#x25B6;';
var EXPANDED_MARK = '&#x25BC;';

// The id of the selected leak-table segment; null while none is.
var selectedSegmentId = null;

function firstTextNode(node) {
    for (var child = node.firstChild; child; child = child.nextSibling) {
        if (child.nodeType === 3 && child.nodeValue.length > 0)
            return child;
        if (child.nodeType === 1) {
            var found = firstTextNode(child);
            if (found)
                return found;
        }
    }
    return null;
}

function entityCharacter(entity) {
    var match = /^&#x([0-9a-fA-F]+);$/.exec(entity) || /^&#([0-9]+);$/.exec(entity);
    if (!match)
        return entity;
    return String.fromCharCode(parseInt(match[1], entity.charAt(2) === 'x' ? 16 : 10));
}

// Puts the entity's character in place of the element's first character.
// Only that character changes: the rest of the content (links, markup and
// the text the page was written with) stays as it is.
function decorate(element, entity) {
    var text = firstTextNode($(element).get(0));
    var mark = entityCharacter(entity);
    if (text)
        text.nodeValue = mark + text.nodeValue.substring(1);
    else
        $(element).prepend(document.createTextNode(mark));
}

function visible(element, show) {
    decorate(element, show ? EXPANDED_MARK : COLLAPSED_MARK);
    if (show)
        $(element).next().show();
    else
        $(element).next().hide();
}

function toggle(element, show) {
    $(element).off('click');
    visible(element, show);
    $(element).on('click', function () { toggle(element, !show); });
}

function highlightCrash() {
    $('.crashed').each(function () {
        var parent = $(this).parent();
        parent.children().css('background-color', '#F6F7C6');
        parent.find('div.toggle').each(function () { toggle(this, true); });
    });
    $('.crashed').css({ color: 'red', 'font-weight': 'bold' });
}

function toggleTable(id) {
    var table = $(document.getElementById(id));
    var wasHidden = table.is(':hidden');
    $('.BacktraceDiv').hide();
    if (wasHidden)
        table.show();
}

function createTooltip(id, html) {
    var tip = $('<div></div>').attr('id', id).addClass('Tooltip').html(html);
    $('body').append(tip);
}

function moveTooltip(id, event) {
    var tip = $(document.getElementById(id));
    tip.css({
        position: 'absolute',
        left: (event.pageX + 2) + 'px',
        top: (event.pageY - 2 - tip.outerHeight()) + 'px'
    });
}

function destroyTooltip(id) {
    $(document.getElementById(id)).remove();
}

function segmentElements(segCount) {
    var selectors = [];
    for (var i = 0; i < segCount; ++i)
        selectors.push('.LeakTableSegment' + i);
    return selectors.length ? $(selectors.join(',')) : $();
}

function greyOutSegments(except, segCount) {
    if (selectedSegmentId !== null)
        return;
    for (var i = 0; i < segCount; ++i) {
        if (i != except)
            $('.LeakTableSegment' + i).css('background', '#dddddd');
    }
}

function restoreSegments(segCount) {
    if (selectedSegmentId !== null)
        return;
    segmentElements(segCount).css('background', '');
}

// The segment number of a bar segment or legend swatch, read from its
// class "LeakTableSegment<number>" (its id also names the rank:
// "LeakTableSegment<rank>_<number>"); null when it has none.
function segmentNumber(element) {
    var match = element ? /(?:^|\s)LeakTableSegment(\d+)(?:\s|$)/.exec(element.className) : null;
    return match ? match[1] : null;
}

function selectSegment(id, segCount) {
    if (selectedSegmentId !== null) {
        var previous = selectedSegmentId;
        selectedSegmentId = null;
        restoreSegments(segCount);
        $('[id^="LeakTableLegendSegment"]').css('background', '');
        if (previous == id)
            return;
    }
    segmentElements(segCount).each(function () {
        if (this.id != id)
            $(this).css('background', '#dddddd');
    });
    var number = segmentNumber(document.getElementById(id));
    if (number !== null)
        $(document.getElementById('LeakTableLegendSegment' + number)).css('background', '');
    selectedSegmentId = id;
}

$(function () {
    $('div.toggle').css('cursor', 'pointer');
    $('div.toggle').each(function () {
        toggle(this, $(this).hasClass('toggle_start_expanded'));
    });

    $('p#expand-bar').show();
    $('#expand-all').on('click', function () {
        $('div.toggle').each(function () { toggle(this, true); });
        return false;
    });
    $('#collapse-all').on('click', function () {
        $('div.toggle').each(function () { toggle(this, false); });
        return false;
    });

    $('td.toggle-row').each(function () {
        if ($(this).parent().find('div.toggle').length > 0)
            $(this).css('cursor', 'pointer');
    });
    $('.toggle-row').on('click', function () {
        var row = $(this).parent();
        var anyHidden = row.find('*').filter(':hidden').length > 0;
        row.find('div.toggle').each(function () { toggle(this, anyHidden); });
        return false;
    });
    $('.toggle-row').css('cursor', 'pointer');

    highlightCrash();
});
